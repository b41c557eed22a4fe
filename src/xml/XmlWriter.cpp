#include <orvan/xml/XmlWriter.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/text/Conversion.h>
#include <orvan/text/XmlEscape.h>

#include <array>
#include <cstddef>

namespace Orvan {
namespace Core {

namespace {

// One entry per byte value: whether escapeXml would replace that byte.
constexpr std::array<bool, 256> makeSpecialTable() {
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>('&')] = true;
  table[static_cast<unsigned char>('<')] = true;
  table[static_cast<unsigned char>('>')] = true;
  table[static_cast<unsigned char>('"')] = true;
  return table;
}

constexpr std::array<bool, 256> specialTable = makeSpecialTable();

bool needsEscaping(const std::string& text) {
  for (const char c : text)
    if (specialTable[static_cast<unsigned char>(c)]) return true;
  return false;
}

// A formatted write answers -1 when the stream failed (a full disk, a closed
// stream); going on would leave a truncated document behind a normal return.
void checkWritten(std::uint32_t result, const File& file, const char* function) {
  if (result == static_cast<std::uint32_t>(-1))
    ORVAN_THROW(ExceptionFile, "Error while writing file '%s'", function, file.getPath().c_str());
}

}  // namespace

XmlWriter::Element::Element(const std::string& name, Element* parent) : name(name) {
  if (parent) parent->addChild(this);
}

XmlWriter::Element::~Element() = default;

XmlWriter::XmlWriter(File& file, const std::string& encoding, const std::string& version)
    : file(&file) {
  checkWritten(file.writeFormatted("<?xml version=\"%s\" encoding=\"%s\" ?>\n", version.c_str(),
                                   encoding.c_str()),
               file, "Orvan::Core::XmlWriter::XmlWriter");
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
}

XmlWriter& XmlWriter::openTag(const std::string& name) {
  current = new Element(name, current);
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
  current->attributes.emplace_back(name, intToString(value));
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
  unwrittenAncestors.clear();
  for (Element* ancestor = current->getParent(); ancestor && !ancestor->startTagWritten;
       ancestor = ancestor->getParent())
    unwrittenAncestors.push_back(ancestor);
  std::int32_t level = depth - static_cast<std::int32_t>(unwrittenAncestors.size());
  for (auto it = unwrittenAncestors.rbegin(); it != unwrittenAncestors.rend(); ++it)
    writeStartTag(**it, level++);

  writeStartTag(*current, depth);
  writeEndTag(*current, depth);

  Element* closed = current;
  current = closed->getParent();
  if (current) current->removeChild(closed);
  --depth;
  delete closed;
  return *this;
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
  if (indentation.size() < count) indentation.assign(count, ' ');
  return indentation.c_str() + (indentation.size() - count);
}

const char* XmlWriter::escaped(const std::string& text) {
  if (!needsEscaping(text)) return text.c_str();
  escapedScratch = escapeXml(text);
  return escapedScratch.c_str();
}

}  // namespace Core
}  // namespace Orvan
