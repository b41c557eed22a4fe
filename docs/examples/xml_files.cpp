#include <orvan/Orvan.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Orvan::Core;

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "xmlfiles");
    const std::string path = core->getTemporaryDirectory() + "/city.xml";

    // A file as other programs write it: a byte-order mark, a DOCTYPE with an
    // internal subset, a CDATA section and text beyond ASCII.
    RegularFile file(path);
    file.openFile(FileStreamMode::Write);
    file.writeFormatted("%s",
                        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE city [ <!ATTLIST city name CDATA #REQUIRED> ]>\n"
                        "<city name=\"Z\xC3\xBCrich\">\n"
                        "  <motto><![CDATA[<small> & <fine>]]></motto>\n"
                        "</city>\n");
    file.close();

    rq::Parser::Options options;
    options.utf8 = true;          // decode UTF-8, skip the byte-order mark
    options.allowDoctype = true;  // skip the DOCTYPE and its internal subset
    options.allowCdata = true;    // a CDATA section becomes a text node
    rq::Parser parser;
    if (!parser.load(utf8ToWide(path), options)) return 1;
    std::unique_ptr<rq::Document> document = parser.parse(options);
    rq::XMLElement* city = document->findElement(L"city");
    rq::XMLElement* motto = city ? city->findChild(L"motto") : nullptr;
    if (!motto || motto->children.size() != 1) return 1;
    // Values go back to UTF-8 with wideToUtf8.
    const std::string name = wideToUtf8(city->findAttribute(L"name")->value);
    const std::string text = wideToUtf8(static_cast<rq::XMLText&>(*motto->children[0]).text);
    std::printf("city %s, motto %s\n", name.c_str(), text.c_str());
    if (name != "Z\xC3\xBCrich" || text != "<small> & <fine>") ++failures;

    // Without allowDoctype the same file gives an empty document, and
    // getError tells where and why. (With no option at all the byte-order
    // mark would already be stray text at line 1, column 1.)
    rq::Parser::Options utf8Only;
    utf8Only.utf8 = true;
    if (!parser.load(utf8ToWide(path), utf8Only)) return 1;
    document = parser.parse(utf8Only);
    const rq::Parser::Error& error = parser.getError();
    std::printf("UTF-8 only: %d nodes, line %d column %d: %s\n",
                static_cast<int>(document->nodes.size()), error.line, error.column,
                error.reason.c_str());
    if (!document->nodes.empty() || error.line != 2 || error.column != 2 ||
        error.reason != "DOCTYPE not allowed")
      ++failures;

    // Text that ends too early still throws; the error tells where it ended.
    parser.setText(L"<list>\n  <item>one</item>\n  <item>two");
    try {
      parser.parse();
      ++failures;
    } catch (const std::out_of_range&) {
      std::printf("line %d column %d: %s\n", parser.getError().line, parser.getError().column,
                  parser.getError().reason.c_str());
      if (parser.getError().line != 3 || parser.getError().reason != "element <item> not closed")
        ++failures;
    }
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
