#include <orvan/xml/XmlWriter.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>

#include "text/XmlEscapeInto.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace Orvan {
namespace Core {

namespace {

// A formatted write answers -1 when the stream failed (a full disk, a closed
// stream); going on would leave a truncated document behind a normal return.
void checkWritten(std::uint32_t result, const File& file, const char* function) {
  if (result == static_cast<std::uint32_t>(-1))
    ORVAN_THROW(ExceptionFile, "Error while writing file '%s'", function, file.getPath().c_str());
}

// The tags of one closeTag are rendered in memory only while they surely fit in
// this many bytes; larger ones go out piece by piece, which keeps the buffer
// small and long texts uncopied.
constexpr std::size_t renderLimit = std::size_t{1} << 20;

// At most this many bytes each: longer names and texts of a closed element
// give their memory back before the element is reused.
constexpr std::size_t keptTextCapacity = 4096;
constexpr std::size_t keptAttributeCapacity = 64;

char* put(char* out, const char* bytes, std::size_t size) {
  std::memcpy(out, bytes, size);
  return out + size;
}

// The bytes of `text` that a "%s" prints: those before its first NUL.
std::size_t printedLength(const std::string& text) { return std::strlen(text.c_str()); }

char* putPrinted(char* out, const std::string& text) {
  return put(out, text.c_str(), printedLength(text));
}

// Escaped, up to the first NUL as well.
char* putPrintedEscaped(char* out, const std::string& text) {
  return copyEscapedXmlString(out, text.c_str());
}

char* putIndentation(char* out, std::int32_t level) {
  if (level <= 0) return out;
  const std::size_t count = 2 * static_cast<std::size_t>(level);
  std::memset(out, ' ', count);
  return out + count;
}

// An upper bound of what the start and end tags of `element` at `level` take,
// with every escaped byte at its longest entity (6 bytes, "&quot;").
std::size_t renderedSizeBound(const XmlWriter::Element& element, std::int32_t level) {
  const std::size_t indentation = level > 0 ? 2 * static_cast<std::size_t>(level) : 0;
  std::size_t bound = 2 * (indentation + element.name.size()) + 8 + 6 * element.content.size();
  for (const auto& attribute : element.attributes)
    bound += attribute.first.size() + 6 * attribute.second.size() + 4;
  return bound;
}

}  // namespace

/// Reused between calls so that closing an element allocates nothing here.
struct XmlWriter::Scratch {
  /// A flag of an element that is set to `value` once the file has taken the
  /// rendered bytes up to `end`.
  struct PendingFlag {
    std::size_t end;
    bool* flag;
    bool value;
  };

  std::vector<Element*> unwrittenAncestors;
  std::string indentation;
  std::string escaped;
  std::vector<char> rendered;
  std::vector<PendingFlag> pendingFlags;
  /// Closed elements kept for the next openTag; with the open chain they never
  /// outnumber the deepest nesting so far. Room for all of them is reserved,
  /// so that closing never allocates.
  std::vector<Element*> spareElements;
  std::size_t elementCount = 0;
};

XmlWriter::Element::Element(const std::string& tagName, Element* owner) : name(tagName) {
  if (owner) owner->addChild(this);
}

XmlWriter::Element::~Element() = default;

XmlWriter::XmlWriter(File& output, const std::string& encoding, const std::string& version)
    : file(&output),
      // A RegularFile prints formatted writes into the same C stream that its
      // plain writes go to, so for that class (and not for classes derived from
      // it, which may write elsewhere) rendered bytes can stand in for them.
      regularFile(typeid(output) == typeid(RegularFile) ? static_cast<RegularFile*>(&output)
                                                        : nullptr),
      scratch(std::make_unique<Scratch>()) {
  checkWritten(output.writeFormatted("<?xml version=\"%s\" encoding=\"%s\" ?>\n", version.c_str(),
                                     encoding.c_str()),
               output, "Orvan::Core::XmlWriter::XmlWriter");
}

XmlWriter::~XmlWriter() {
  // Innermost first: destroying an element only detaches its children, so
  // starting from the outside would leave the inner ones behind.
  while (current) {
    Element* parent = current->getParent();
    if (parent) parent->removeChild(current);
    delete current;
    current = parent;
  }
  for (Element* spare : scratch->spareElements) delete spare;
}

XmlWriter& XmlWriter::openTag(const std::string& name) {
  Element* element;
  if (scratch->spareElements.empty()) {
    scratch->spareElements.reserve(scratch->elementCount + 1);
    element = new Element(name, current);
    ++scratch->elementCount;
  } else {
    element = scratch->spareElements.back();
    element->name = name;
    scratch->spareElements.pop_back();
    if (current) current->addChild(element);
  }
  current = element;
  ++depth;
  return *this;
}

XmlWriter& XmlWriter::addAttribute(const std::string& name, const std::string& value) {
  if (!current)
    ORVAN_THROW(ExceptionXml, "no current node", "Orvan::Core::XmlWriter::addAttribute");
  current->attributes.emplace_back(name, value);
  return *this;
}

XmlWriter& XmlWriter::addAttribute(const std::string& name, std::int32_t value) {
  if (!current)
    ORVAN_THROW(ExceptionXml, "no current node", "Orvan::Core::XmlWriter::addAttribute");
  // The decimal text of "%d": a sign for negative values, no padding.
  char digits[12];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  current->attributes.emplace_back(name, std::string(digits, end.ptr));
  return *this;
}

XmlWriter& XmlWriter::setContent(const std::string& text) {
  if (!current) ORVAN_THROW(ExceptionXml, "no current node", "Orvan::Core::XmlWriter::setContent");
  current->content = text;
  return *this;
}

XmlWriter& XmlWriter::closeTag() {
  if (!current) ORVAN_THROW(ExceptionXml, "no current node", "Orvan::Core::XmlWriter::closeTag");

  // Ancestors whose start tags are still pending, innermost first; they are
  // written outermost first, each a level deeper than the one before.
  scratch->unwrittenAncestors.clear();
  for (Element* ancestor = current->getParent(); ancestor && !ancestor->startTagWritten;
       ancestor = ancestor->getParent())
    scratch->unwrittenAncestors.push_back(ancestor);

  if (const std::size_t room = renderingRoom())
    closeWithOneWrite(room);
  else
    closeWithFormattedWrites();

  Element* closed = current;
  current = closed->getParent();
  if (current) current->removeChild(closed);
  --depth;
  recycle(closed);
  return *this;
}

void XmlWriter::closeWithFormattedWrites() {
  std::int32_t level = depth - static_cast<std::int32_t>(scratch->unwrittenAncestors.size());
  for (auto it = scratch->unwrittenAncestors.rbegin(); it != scratch->unwrittenAncestors.rend();
       ++it)
    writeStartTag(**it, level++);

  writeStartTag(*current, depth);
  writeEndTag(*current, depth);
}

void XmlWriter::writeStartTag(Element& element, std::int32_t level) {
  if (element.startTagWritten) return;
  const char* const function = "Orvan::Core::XmlWriter::closeTag";
  const char* const indent = blanks(level > 0 ? 2 * static_cast<std::size_t>(level) : 0);

  checkWritten(file->writeFormatted("%s<%s", indent, element.name.c_str()), *file, function);
  for (const auto& attribute : element.attributes)
    checkWritten(
        file->writeFormatted(" %s=\"%s\"", attribute.first.c_str(), escaped(attribute.second)),
        *file, function);

  element.childlessAtStart = element.getChildCount() == 0;
  if (element.childlessAtStart && element.content.empty()) {
    checkWritten(file->writeFormatted("/>\n"), *file, function);
    element.endWritten = true;
  } else if (!element.childlessAtStart) {
    checkWritten(file->writeFormatted(">%s\n", escaped(element.content)), *file, function);
  } else {
    checkWritten(file->writeFormatted(">%s", escaped(element.content)), *file, function);
  }
  element.startTagWritten = true;
}

void XmlWriter::writeEndTag(Element& element, std::int32_t level) {
  if (element.endWritten) return;
  const char* const function = "Orvan::Core::XmlWriter::closeTag";
  if (element.childlessAtStart) {
    checkWritten(file->writeFormatted("</%s>\n", element.name.c_str()), *file, function);
  } else {
    const char* const indent = blanks(level > 0 ? 2 * static_cast<std::size_t>(level) : 0);
    checkWritten(file->writeFormatted("%s</%s>\n", indent, element.name.c_str()), *file, function);
  }
  element.endWritten = true;
}

const char* XmlWriter::blanks(std::size_t count) {
  std::string& indentation = scratch->indentation;
  if (indentation.size() < count) indentation.assign(count, ' ');
  return indentation.c_str() + (indentation.size() - count);
}

const char* XmlWriter::escaped(const std::string& text) {
  if (!needsXmlEscaping(text.data(), text.size())) return text.c_str();
  scratch->escaped.clear();
  appendEscapedXml(scratch->escaped, text.data(), text.size());
  return scratch->escaped.c_str();
}

// The formatted writes of a RegularFile print into its stream what `write`
// would put there, and fail where its `write` comes short; but only while the
// stream is open for writing. A closed file or one open for reading takes the
// formatted writes, whose answers there are their own.
std::size_t XmlWriter::renderingRoom() const {
  if (!regularFile || !regularFile->isOpenForWriting()) return 0;
  std::size_t room = renderedSizeBound(*current, depth);
  for (const Element* ancestor : scratch->unwrittenAncestors) {
    if (room > renderLimit) return 0;
    room += renderedSizeBound(*ancestor, depth);
  }
  return room <= renderLimit ? room : 0;
}

// The same bytes as closeWithFormattedWrites, in one write. The flags of the
// tags are set afterwards, each only when the file took every byte up to the
// end of the piece that sets it, as if the pieces had been written one by one.
void XmlWriter::closeWithOneWrite(std::size_t room) {
  // The buffer only grows, so that it is filled with zeros once.
  if (scratch->rendered.size() < room) scratch->rendered.resize(room);
  scratch->pendingFlags.clear();
  char* out = scratch->rendered.data();

  bool emptyElement = false;
  std::int32_t level = depth - static_cast<std::int32_t>(scratch->unwrittenAncestors.size());
  for (auto it = scratch->unwrittenAncestors.rbegin(); it != scratch->unwrittenAncestors.rend();
       ++it)
    out = renderStartTag(out, **it, level++, emptyElement);

  bool ended = current->endWritten;
  bool childlessAtStart = current->childlessAtStart;
  if (!current->startTagWritten) {
    childlessAtStart = current->getChildCount() == 0;
    out = renderStartTag(out, *current, depth, ended);
  }
  if (!ended) out = renderEndTag(out, *current, depth, childlessAtStart);

  const std::uint32_t size = static_cast<std::uint32_t>(out - scratch->rendered.data());
  const std::uint32_t taken = size == 0 ? 0 : file->write(scratch->rendered.data(), size);
  for (const Scratch::PendingFlag& pending : scratch->pendingFlags) {
    if (pending.end > taken) break;
    *pending.flag = pending.value;
  }
  if (taken < size)
    ORVAN_THROW(ExceptionFile, "Error while writing file '%s'", "Orvan::Core::XmlWriter::closeTag",
                file->getPath().c_str());
}

char* XmlWriter::renderStartTag(char* out, Element& element, std::int32_t level,
                                bool& emptyElement) {
  out = putIndentation(out, level);
  *out++ = '<';
  out = putPrinted(out, element.name);
  for (const auto& attribute : element.attributes) {
    *out++ = ' ';
    out = putPrinted(out, attribute.first);
    *out++ = '=';
    *out++ = '"';
    out = putPrintedEscaped(out, attribute.second);
    *out++ = '"';
  }

  const bool childless = element.getChildCount() == 0;
  setWhenWritten(out, element.childlessAtStart, childless);
  emptyElement = childless && element.content.empty();
  if (emptyElement) {
    out = put(out, "/>\n", 3);
    setWhenWritten(out, element.endWritten, true);
  } else {
    *out++ = '>';
    out = putPrintedEscaped(out, element.content);
    if (!childless) *out++ = '\n';
  }
  setWhenWritten(out, element.startTagWritten, true);
  return out;
}

char* XmlWriter::renderEndTag(char* out, Element& element, std::int32_t level,
                              bool childlessAtStart) {
  // A childless element ends on the line of its content.
  if (!childlessAtStart) out = putIndentation(out, level);
  *out++ = '<';
  *out++ = '/';
  out = putPrinted(out, element.name);
  *out++ = '>';
  *out++ = '\n';
  setWhenWritten(out, element.endWritten, true);
  return out;
}

void XmlWriter::setWhenWritten(const char* end, bool& flag, bool value) {
  scratch->pendingFlags.push_back(
      {static_cast<std::size_t>(end - scratch->rendered.data()), &flag, value});
}

void XmlWriter::recycle(Element* element) {
  element->startTagWritten = false;
  element->endWritten = false;
  element->childlessAtStart = false;
  element->attributes.clear();
  element->content.clear();
  if (element->name.capacity() > keptTextCapacity) std::string().swap(element->name);
  if (element->content.capacity() > keptTextCapacity) std::string().swap(element->content);
  if (element->attributes.capacity() > keptAttributeCapacity)
    decltype(element->attributes)().swap(element->attributes);
  // Never reallocates: openTag reserved room for every element made.
  scratch->spareElements.push_back(element);
}

}  // namespace Core
}  // namespace Orvan
