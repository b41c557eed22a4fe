# The library's sources, by module folder. The platform layer's backend is
# picked here with explicit lists: POSIX everywhere but Windows.

set(ORVAN_CORE_SOURCES
  src/core/Module.cpp
  src/core/OrvanCore.cpp
  src/core/SessionLogKeeper.cpp
  src/core/SingletonInterface.cpp
  src/core/SingletonManager.cpp
)

set(ORVAN_DIAGNOSTICS_SOURCES
  src/diagnostics/Console.cpp
  src/diagnostics/Exception.cpp
  src/diagnostics/JsonLinesSink.cpp
  src/diagnostics/Log.cpp
  src/diagnostics/LogSink.cpp
  src/diagnostics/LogSinkList.cpp
)

set(ORVAN_THREAD_SOURCES
  src/thread/JobBlocks.cpp
  src/thread/JobQueue.cpp
  src/thread/Mutex.cpp
  src/thread/Parallel.cpp
  src/thread/ParallelForEach.cpp
  src/thread/ParallelPool.cpp
  src/thread/ParallelProgress.cpp
  src/thread/ProgressManager.cpp
  src/thread/ProgressStack.cpp
  src/thread/ReportFailure.cpp
  src/thread/Semaphore.cpp
  src/thread/Thread.cpp
  src/thread/ThreadContext.cpp
  src/thread/ThreadLock.cpp
  src/thread/ThreadSafe.cpp
  src/thread/WaitGraph.cpp
)

set(ORVAN_IO_SOURCES
  src/IO/File.cpp
  src/IO/MemoryStream.cpp
  src/IO/ReadWriter.cpp
  src/IO/Reader.cpp
  src/IO/RegularFile.cpp
  src/IO/Writer.cpp
)

set(ORVAN_TEMPLATE_SOURCES
  src/template/Emitter.cpp
  src/template/Serializer.cpp
)

set(ORVAN_DATABASE_SOURCES
  src/database/DataBase.cpp
  src/database/DestroyRanges.cpp
  src/database/Entity.cpp
)

set(ORVAN_PROPERTIES_SOURCES
  src/properties/PropertiesOwner.cpp
  src/properties/PropertyTool.cpp
  src/properties/UserProperties.cpp
  src/properties/VirtualProperty.cpp
)

set(ORVAN_TYPES_SOURCES
  src/types/Date.cpp
)

set(ORVAN_TEXT_SOURCES
  src/text/Conversion.cpp
  src/text/JsonEscape.cpp
  src/text/StringUtils.cpp
  src/text/Utf8.cpp
  src/text/XmlEscape.cpp
)

set(ORVAN_WIDEXML_SOURCES
  src/widexml/Document.cpp
  src/widexml/EscapedString.cpp
  src/widexml/Escaping.cpp
  src/widexml/Load.cpp
  src/widexml/NodeAllocator.cpp
  src/widexml/Parser.cpp
  src/widexml/Rendering.cpp
  src/widexml/XMLElement.cpp
  src/widexml/XMLNode.cpp
)

set(ORVAN_XML_SOURCES
  src/xml/XmlWriter.cpp
)

# Portable logic of the platform layer, the same on every system.
set(ORVAN_UTILS_SOURCES
  src/utils/Clock.cpp
  src/utils/Filesystem.cpp
  src/utils/ModulePin.cpp
  src/utils/Paths.cpp
  src/utils/Process.cpp
  src/utils/Random.cpp
  src/utils/Registry.cpp
  src/utils/RegistryFile.cpp
  src/utils/SecureRandom.cpp
  src/utils/Semaphores.cpp
  src/utils/SessionId.cpp
  src/utils/SessionLetters.cpp
  src/utils/SessionOwners.cpp
  src/utils/ThreadExit.cpp
  src/utils/ThreadNames.cpp
  src/utils/Threads.cpp
)

set(ORVAN_UTILS_POSIX_SOURCES
  src/utils/posix/AppendFile.cpp
  src/utils/posix/Clock.cpp
  src/utils/posix/CriticalSection.cpp
  src/utils/posix/Filesystem.cpp
  src/utils/posix/ModulePin.cpp
  src/utils/posix/Process.cpp
  src/utils/posix/Registry.cpp
  src/utils/posix/RobustLock.cpp
  src/utils/posix/SecureRandom.cpp
  src/utils/posix/Semaphores.cpp
  src/utils/posix/ThreadExit.cpp
  src/utils/posix/Threads.cpp
  src/utils/posix/UserFolders.cpp
)

set(ORVAN_UTILS_WIN32_SOURCES
  src/utils/win32/AppendFile.cpp
  src/utils/win32/Clock.cpp
  src/utils/win32/CriticalSection.cpp
  src/utils/win32/Filesystem.cpp
  src/utils/win32/LongPaths.cpp
  src/utils/win32/ModulePin.cpp
  src/utils/win32/Process.cpp
  src/utils/win32/Registry.cpp
  src/utils/win32/RobustLock.cpp
  src/utils/win32/SecureRandom.cpp
  src/utils/win32/Semaphores.cpp
  src/utils/win32/ThreadExit.cpp
  src/utils/win32/Threads.cpp
)

# TCP sockets: the portable classes and operations, and their system calls.
set(ORVAN_NETWORK_SOCKET_SOURCES
  src/network/socket/Socket.cpp
  src/network/socket/Sockets.cpp
  src/network/socket/TCPListener.cpp
  src/network/socket/TCPSocket.cpp
)

set(ORVAN_NETWORK_SOCKET_POSIX_SOURCES
  src/network/socket/posix/Sockets.cpp
)

set(ORVAN_NETWORK_SOCKET_WIN32_SOURCES
  src/network/socket/win32/Sockets.cpp
)

# System libraries that the Win32 backend imports from.
set(ORVAN_WIN32_LIBRARIES
  advapi32
  bcrypt
  ws2_32
)

set(ORVAN_SOURCES
  ${ORVAN_CORE_SOURCES}
  ${ORVAN_DIAGNOSTICS_SOURCES}
  ${ORVAN_THREAD_SOURCES}
  ${ORVAN_IO_SOURCES}
  ${ORVAN_TEXT_SOURCES}
  ${ORVAN_TEMPLATE_SOURCES}
  ${ORVAN_DATABASE_SOURCES}
  ${ORVAN_TYPES_SOURCES}
  ${ORVAN_PROPERTIES_SOURCES}
  ${ORVAN_WIDEXML_SOURCES}
  ${ORVAN_XML_SOURCES}
  ${ORVAN_UTILS_SOURCES}
  ${ORVAN_NETWORK_SOCKET_SOURCES}
)
if(WIN32)
  list(APPEND ORVAN_SOURCES ${ORVAN_UTILS_WIN32_SOURCES})
  list(APPEND ORVAN_SOURCES ${ORVAN_NETWORK_SOCKET_WIN32_SOURCES})
else()
  list(APPEND ORVAN_SOURCES ${ORVAN_UTILS_POSIX_SOURCES})
  list(APPEND ORVAN_SOURCES ${ORVAN_NETWORK_SOCKET_POSIX_SOURCES})
endif()
