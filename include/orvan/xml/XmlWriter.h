/// @file
/// A streaming XML writer.
///
/// XmlWriter writes an XML document to a File as nested elements: open an
/// element, give it attributes and text content, open children inside it, and
/// close elements innermost first. Only the chain of open elements is held in
/// memory (with, for reuse, as many emptied ones as the deepest nesting so far);
/// each element is written when it is closed. A start tag is written as late as
/// possible (when the element or its first descendant is closed), so attributes
/// and content can be set after opening; once it is written, later attributes
/// and content of that element are not. An element's content comes right after
/// its start tag, before its children. Children are indented two blanks per
/// level.
///
/// ```cpp
/// XmlWriter xml(file, "utf-8", "1.0");
/// xml.openTag("a").addAttribute("x", 1).openTag("b").setContent("t<").closeTag().closeTag();
/// ```
///
/// Attribute values and content are escaped with escapeXml; tag and attribute
/// names are written as given, so they must be valid XML names. The writer
/// does not own the file: it never closes or destroys it. A failed write is an
/// ExceptionFile, and exceptions of the file pass through; either way the
/// element being closed stays open. The writer does not enforce a single root
/// element.
///
/// Everything a closeTag writes is in the file when it returns. A file of any
/// class gets one formatted write per piece of a tag; a RegularFile (exactly
/// that class) open for writing gets the same bytes as one write per closeTag,
/// since its formatted writes print into the same C stream.
///
/// Threads: a writer and its file belong to one thread at a time. Different
/// writers may write different files on different threads at once.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/File.h>
#include <orvan/template/TreeElement.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orvan {
namespace Core {

class RegularFile;

/// Writes elements to a File, each when it is closed, innermost first.
class ORVAN_API XmlWriter {
 public:
  /// One open element, linked to its open ancestors through the tree.
  class ORVAN_API Element : public TreeElement<Element> {
   public:
    /// An element named `tagName`, attached as the last child of `owner` when
    /// one is given.
    explicit Element(const std::string& tagName, Element* owner = nullptr);
    ~Element() override;

    /// The tag name, written unescaped.
    std::string name;
    /// Set once the start tag, or the whole empty-element tag, is written.
    bool startTagWritten = false;
    /// Set once the end tag is written, or the element was written empty.
    bool endWritten = false;
    /// Whether the element had no attached child when its start tag was written.
    bool childlessAtStart = false;
    /// (name, value) pairs in the order of addition; a name added twice is
    /// written twice.
    std::vector<std::pair<std::string, std::string>> attributes;
    /// The text content, written escaped.
    std::string content;
  };

  /// Writes the declaration "<?xml version=... encoding=... ?>" and a line end
  /// to `output`, which must be open for writing and outlive the writer.
  XmlWriter(File& output, const std::string& encoding, const std::string& version);
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;
  /// Destroys the elements still open, innermost first, writing nothing of
  /// them. The file stays open.
  virtual ~XmlWriter();

  /// Opens an element named `name` inside the current one (a top-level
  /// element when none is open) and makes it current.
  XmlWriter& openTag(const std::string& name);

  /// Adds an attribute to the current element. Throws ExceptionXml "no current
  /// node" when no element is open.
  XmlWriter& addAttribute(const std::string& name, const std::string& value);
  /// Adds an attribute whose value is `value` in decimal.
  XmlWriter& addAttribute(const std::string& name, std::int32_t value);

  /// Replaces the current element's content. Throws ExceptionXml "no current
  /// node" when no element is open.
  XmlWriter& setContent(const std::string& text);

  /// Writes the current element (and the start tags of its ancestors that are
  /// not written yet), then discards it and makes its parent current; the
  /// object is kept, emptied, for a later openTag to reuse. Throws
  /// ExceptionXml "no current node" when no element is open.
  XmlWriter& closeTag();

  /// The depth of the current element: -1 when none is open, 0 at top level.
  std::int32_t getDepth() const { return depth; }
  /// The innermost open element; null when none is open.
  const Element* getCurrent() const { return current; }

 private:
  /// The buffers that closing reuses and the closed elements kept for openTag;
  /// defined in the source file.
  struct Scratch;

  // One formatted write of the file per piece of a tag.
  void closeWithFormattedWrites();
  void writeStartTag(Element& element, std::int32_t level);
  void writeEndTag(Element& element, std::int32_t level);
  /// `count` blanks, as a pointer into a string of blanks kept for that.
  const char* blanks(std::size_t count);
  /// `text` ready to write: itself when nothing in it needs escaping, else
  /// its escaped form, valid until the next call.
  const char* escaped(const std::string& text);

  // The tags that one closeTag writes rendered into `rendered`, then handed to
  // the file in one write.
  /// Room enough for them, or 0 when they are not to be rendered.
  std::size_t renderingRoom() const;
  void closeWithOneWrite(std::size_t room);
  /// Sets `emptyElement` when the tag was an empty-element tag, which also
  /// ends the element. Returns the end of the rendered bytes, as the others.
  char* renderStartTag(char* out, Element& element, std::int32_t level, bool& emptyElement);
  char* renderEndTag(char* out, Element& element, std::int32_t level, bool childlessAtStart);
  /// Notes that `flag` becomes `value` once the bytes before `end` are taken.
  void setWhenWritten(const char* end, bool& flag, bool value);

  /// Makes a closed, detached element ready for reuse by openTag.
  void recycle(Element* element);

  File* file;
  /// `file` when it is exactly a RegularFile, else null.
  RegularFile* regularFile;
  std::int32_t depth = -1;
  Element* current = nullptr;
  std::unique_ptr<Scratch> scratch;
};

/// The function name that XML elements report when `removeChild` fails.
template <>
struct TreeElementParentNames<XmlWriter::Element> {
  /// The function name of a failed `removeChild` of an element.
  static constexpr const char* removeChild =
      "Orvan::Core::TreeElementParent<class Orvan::Core::XmlWriter::Element>::removeChild";
};

}  // namespace Core
}  // namespace Orvan
