/*
 * Follows special characters through XML in both directions: the writer and toEscapedString turn
 * them into references, and a parser with decodeEntities turns them back. One parser and one set
 * of options serve a file and then three texts in memory, each parse replacing the document before
 * it. A failed comparison leads to exit code 1.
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
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "xmltext");
    const std::string path = core->getTemporaryDirectory() + "/order.xml";

    // XmlWriter escapes what it writes.
    RegularFile file(path);
    file.openFile(FileStreamMode::Write);
    {
      // The block destroys the writer before the file is closed and then loaded.
      XmlWriter xml(file, "UTF-8", "1.0");
      xml.openTag("order").addAttribute("customer", "Ann & Bo");
      xml.openTag("note").setContent("fragile: a < b").closeTag();
      xml.closeTag();
    }
    file.close();

    rq::Parser::Options options;
    options.utf8 = true;
    options.decodeEntities = true;  // "&amp;" reads as "&", "&lt;" as "<"
    rq::Parser parser;
    if (!parser.load(utf8ToWide(path), options)) return 1;
    std::unique_ptr<rq::Document> document = parser.parse(options);
    rq::XMLElement* order = document->findElement(L"order");
    rq::XMLElement* note = order ? order->findChild(L"note") : nullptr;
    if (!note || note->children.size() != 1) return 1;
    // Both values are copied into strings here, because the next parse replaces the document and
    // frees the nodes behind order and note.
    const std::string customer = wideToUtf8(order->findAttribute(L"customer")->value);
    const std::string text = wideToUtf8(static_cast<rq::XMLText&>(*note->children[0]).text);
    std::printf("customer %s, note %s\n", customer.c_str(), text.c_str());
    if (customer != "Ann & Bo" || text != "fragile: a < b") ++failures;

    // Character references stand for any character XML allows.
    parser.setText(L"<price>12 &#x20AC;</price>");
    document = parser.parse(options);
    rq::XMLElement* price = document->findElement(L"price");
    if (!price || price->children.size() != 1 ||
        static_cast<rq::XMLText&>(*price->children[0]).text != L"12 \u20ac")
      ++failures;

    // An entity that XML does not predefine is an error, with its place.
    parser.setText(L"<price>\n  12&nbsp;&#x20AC;\n</price>");
    document = parser.parse(options);
    const rq::Parser::Error& error = parser.getError();
    std::printf("line %d column %d: %s\n", error.line, error.column, error.reason.c_str());
    if (!document->nodes.empty() || error.line != 2 || error.column != 5 ||
        error.reason != "unknown entity &nbsp;")
      ++failures;

    // toEscapedString writes what toString writes, escaped, so that the
    // parser with decodeEntities reads the same text back.
    rq::XMLElement formula;
    formula.name = L"formula";
    formula.attributes.push_back(std::make_unique<rq::Attribute>(L"lang", L"\"C\""));
    // Plain white space at the edges would not survive parsing as it is, so the leading blank is
    // written as &#32; and the tab as &#9;.
    formula.children.push_back(std::make_unique<rq::XMLText>(L" a<b && c>d\t"));
    const std::wstring escaped = rq::toEscapedString(formula, L"");
    std::printf("%ls", escaped.c_str());
    if (escaped !=
        L"<formula lang=\"&quot;C&quot;\">\n"
        L"  &#32;a&lt;b &amp;&amp; c&gt;d&#9;\n"
        L"</formula>\n")
      ++failures;
    parser.setText(escaped);
    document = parser.parse(options);
    const rq::XMLElement* back = document->findElement(L"formula");
    if (!back || back->children.size() != 1) return 1;
    // The text comes back as it was, with one blank from the line end.
    if (back->findAttribute(L"lang")->value != L"\"C\"" ||
        static_cast<const rq::XMLText&>(*back->children[0]).text != L" a<b && c>d\t ")
      ++failures;
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
