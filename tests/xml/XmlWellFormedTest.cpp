// Writes a table of documents into the build folder for a parser of its own
// to check: the ctest step that depends on this test runs xmllint over every
// file written here (see tests/TestSuites.cmake). The documents that are not
// well-formed by design go to a folder of their own, which the same step
// expects xmllint to reject, so that the check is known to be able to fail.
#include <orvan/xml/XmlWriter.h>

#include <orvan/IO/RegularFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifndef ORVAN_XML_DOCUMENTS_DIR
#error "ORVAN_XML_DOCUMENTS_DIR names the folder that receives the documents"
#endif

namespace {

using Orvan::Core::FileStreamMode;
using Orvan::Core::RegularFile;
using Orvan::Core::XmlWriter;

struct Document {
  const char* name;
  std::function<void(XmlWriter&)> build;
};

const Document wellFormed[] = {
    {"empty-root", [](XmlWriter& x) { x.openTag("root").closeTag(); }},
    {"nested",
     [](XmlWriter& x) {
       x.openTag("library").addAttribute("version", 3);
       for (int shelf = 0; shelf < 3; ++shelf) {
         x.openTag("shelf").addAttribute("index", shelf);
         for (int book = 0; book < 4; ++book) {
           x.openTag("book").addAttribute("id", shelf * 10 + book);
           x.openTag("title").setContent("Volume " + std::to_string(book)).closeTag();
           x.openTag("notes").openTag("note").closeTag().closeTag();
           x.closeTag();
         }
         x.closeTag();
       }
       x.closeTag();
     }},
    {"special-characters",
     [](XmlWriter& x) {
       x.openTag("root").addAttribute("all", "a & b < c > d \" e ' f").addAttribute("amp", "&amp;");
       x.openTag("quote").addAttribute("q", "\"\"").setContent("\"'\"").closeTag();
       x.openTag("markup").setContent("<tag attr=\"v\">&entity;</tag>]]>").closeTag();
       x.closeTag();
     }},
    {"content-and-children",
     [](XmlWriter& x) {
       x.openTag("a").setContent("text of a & more").addAttribute("k", "<v>");
       x.openTag("b").setContent("text of b").openTag("c").setContent("leaf < 1").closeTag();
       x.openTag("d").closeTag().closeTag();
       x.openTag("e").setContent("\"last\"").closeTag().closeTag();
     }},
    {"utf8-text",
     [](XmlWriter& x) {
       x.openTag("root").addAttribute("city", "Z\xC3\xBCrich");
       x.setContent("\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9").closeTag();
     }},
};

const Document notWellFormed[] = {
    {"several-top-level-elements",
     [](XmlWriter& x) { x.openTag("a").closeTag().openTag("b").closeTag(); }},
};

void writeAll(const std::filesystem::path& folder, const Document* first, const Document* last) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const Document* document = first; document != last; ++document) {
    SCOPED_TRACE(document->name);
    const std::string path = (folder / (std::string(document->name) + ".xml")).u8string();
    RegularFile file(path);
    file.openFile(FileStreamMode::Write);
    {
      XmlWriter xml(file, "UTF-8", "1.0");
      document->build(xml);
      EXPECT_EQ(xml.getDepth(), -1) << "an element was left open";
    }
    EXPECT_EQ(file.close(), 0);
  }
}

TEST(XmlWriterDocuments, WritesDocumentsForTheXmlParser) {
  const std::filesystem::path folder = std::filesystem::u8path(ORVAN_XML_DOCUMENTS_DIR);
  writeAll(folder / "well-formed", std::begin(wellFormed), std::end(wellFormed));
  writeAll(folder / "not-well-formed", std::begin(notWellFormed), std::end(notWellFormed));
}

}  // namespace
