/// @file
/// The whole public interface of the library in one include.
///
/// Threads: each included header says what may be called from which threads.
#pragma once

#include <orvan/Export.h>
#include <orvan/Version.h>

#include <orvan/core/Module.h>
#include <orvan/core/OrvanCore.h>
#include <orvan/core/Singleton.h>
#include <orvan/core/SingletonInterface.h>
#include <orvan/core/SingletonManager.h>

#include <orvan/database/DataBase.h>
#include <orvan/database/Entity.h>
#include <orvan/database/IndexHash.h>
#include <orvan/database/IndexProvider.h>

#include <orvan/diagnostics/Console.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/JsonLinesSink.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/diagnostics/LogSink.h>

#include <orvan/IO/File.h>
#include <orvan/IO/FileStreamMode.h>
#include <orvan/IO/MemoryStream.h>
#include <orvan/IO/ReadWriter.h>
#include <orvan/IO/Reader.h>
#include <orvan/IO/RegularFile.h>
#include <orvan/IO/Writer.h>

#include <orvan/network/socket/Socket.h>
#include <orvan/network/socket/Sockets.h>
#include <orvan/network/socket/TCPListener.h>
#include <orvan/network/socket/TCPSocket.h>

#include <orvan/properties/PropertiesOwner.h>
#include <orvan/properties/PropertyDeclaration.h>
#include <orvan/properties/PropertyDescriptor.h>
#include <orvan/properties/PropertyTool.h>
#include <orvan/properties/PropertyType.h>
#include <orvan/properties/UserProperties.h>
#include <orvan/properties/VirtualProperty.h>

#include <orvan/template/DoubleLinkedListElement.h>
#include <orvan/template/Emitter.h>
#include <orvan/template/Serializer.h>
#include <orvan/template/TreeElement.h>
#include <orvan/template/TreeElementChild.h>
#include <orvan/template/TreeElementParent.h>

#include <orvan/text/Conversion.h>
#include <orvan/text/StringUtils.h>
#include <orvan/text/Utf8.h>
#include <orvan/text/XmlEscape.h>

#include <orvan/thread/Mutex.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/ProgressStack.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>
#include <orvan/thread/ThreadLocalValue.h>
#include <orvan/thread/ThreadLock.h>
#include <orvan/thread/ThreadSafe.h>

#include <orvan/types/Date.h>

#include <orvan/utils/Clock.h>
#include <orvan/utils/CriticalSection.h>
#include <orvan/utils/Filesystem.h>
#include <orvan/utils/Paths.h>
#include <orvan/utils/Process.h>
#include <orvan/utils/Random.h>
#include <orvan/utils/Registry.h>
#include <orvan/utils/SessionId.h>
#include <orvan/utils/Semaphores.h>
#include <orvan/utils/Threads.h>

#include <orvan/xml/XmlWriter.h>

#include <orvan/widexml/Attribute.h>
#include <orvan/widexml/Document.h>
#include <orvan/widexml/EscapedString.h>
#include <orvan/widexml/NodeMemory.h>
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLElement.h>
#include <orvan/widexml/XMLNode.h>
#include <orvan/widexml/XMLText.h>
