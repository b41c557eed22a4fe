/*
 * Writes a small catalog with the XML writer, reads it back with the wide-character parser under
 * default options, then renders an element tree built in memory. The comparison shows what the
 * default parse leaves alone and what it changes. The session must be initialized first, as the
 * file goes into its temporary folder.
 */
#include <orvan/Orvan.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace Orvan::Core;

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "xml");
    const std::string path = core->getTemporaryDirectory() + "/catalog.xml";

    RegularFile file(path);
    file.openFile(FileStreamMode::Write);
    {
      // The writer works on the file, so the block ends its life before the file is closed.
      XmlWriter xml(file, "UTF-8", "1.0");
      xml.openTag("catalog").addAttribute("owner", "Ann & Bo");
      xml.openTag("item").addAttribute("id", 7).setContent("lens  cap").closeTag();
      xml.openTag("item").addAttribute("id", 8).closeTag();  // written as <item id="8"/>
      xml.closeTag();
    }
    file.close();

    rq::Parser parser;
    if (!parser.load(utf8ToWide(path))) return 1;
    // The document owns the nodes; the plain pointers taken from it below are valid only while it
    // lives.
    std::unique_ptr<rq::Document> document = parser.parse();
    rq::XMLElement* catalog = document->findElement(L"catalog");
    rq::XMLElement* item = catalog ? catalog->findChild(L"item") : nullptr;
    rq::Attribute* owner = catalog ? catalog->findAttribute(L"owner") : nullptr;
    if (!item || !owner || item->children.empty()) return 1;
    // The cast is unchecked; it holds because the first item was written with text as its only
    // content.
    auto* text = static_cast<rq::XMLText*>(item->children.front().get());
    std::printf("owner=%ls id=%ls text=[%ls], %d children\n", owner->value.c_str(),
                item->findAttribute(L"id")->value.c_str(), text->text.c_str(),
                static_cast<int>(catalog->children.size()));
    // No entity is decoded and white space is folded to one blank.
    if (owner->value != L"Ann &amp; Bo" || text->text != L"lens cap" ||
        catalog->children.size() != 2)
      ++failures;

    // The model can also be built by hand and rendered.
    rq::XMLElement note;
    note.name = L"note";
    note.attributes.push_back(std::make_unique<rq::Attribute>(L"lang", L"en"));
    note.children.push_back(std::make_unique<rq::XMLText>(L"hello"));
    const std::wstring rendered = note.toString(L"");
    std::printf("%ls", rendered.c_str());
    if (rendered != L"<note lang=\"en\">\n  hello\n</note>\n") ++failures;
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
