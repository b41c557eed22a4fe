// Loading and parsing a wide XML file of about 50 MB, beside pugixml and
// tinyxml2 loading the same file into their documents, expat reading it with
// element handlers, and a memchr scan of the same bytes in memory as the floor
// that no parser can go below. The file is written once into the system's
// temporary folder and removed at exit.
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <benchmark/benchmark.h>
#include <expat.h>
#include <tinyxml2.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t targetSize = std::size_t{50} << 20;

/// A catalogue of items with attributes, texts, comments and CRLF line ends.
std::string makeDocument() {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<catalog>\r\n";
  for (std::size_t i = 0; text.size() < targetSize; ++i) {
    const std::string n = std::to_string(i);
    text += "  <item id=\"" + n + "\" name=\"item " + n + "\" kind=\"standard\">\r\n";
    text += "    <title>Item number " + n + " with  some descriptive\ttext</title>\r\n";
    text += "    <price currency=\"EUR\">12.50</price>\r\n";
    text += "    <!-- reviewed -->\r\n";
    text += "    <flags new=\"true\" stock=\"" + n + "\"/>\r\n";
    text += "  </item>\r\n";
  }
  text += "</catalog>\r\n";
  return text;
}

/// The benchmark file, created on first use.
const std::string& documentPath() {
  static const std::string path = [] {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "orvan-widexml-bench.xml";
    std::ofstream(file, std::ios::binary) << makeDocument();
    return file.string();
  }();
  return path;
}

struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::temp_directory_path() / "orvan-widexml-bench.xml",
                            ignored);
  }
} removeAtExit;

std::int64_t fileSize() {
  return static_cast<std::int64_t>(std::filesystem::file_size(documentPath()));
}

void BM_LoadAndParse(benchmark::State& state) {
  const std::wstring path = Orvan::Core::utf8ToWide(documentPath());
  for (auto _ : state) {
    rq::Parser parser;
    if (!parser.load(path)) state.SkipWithError("load failed");
    auto document = parser.parse();
    if (!document->findElement(L"catalog")) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(document.get());
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_LoadAndParse)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::wstring path = Orvan::Core::utf8ToWide(documentPath());
  for (auto _ : state) {
    rq::Parser parser;
    if (!parser.load(path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(parser.getText().data());
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

/// Parsing alone; the document is destroyed with the clock stopped.
void BM_Parse(benchmark::State& state) {
  rq::Parser parser;
  if (!parser.load(Orvan::Core::utf8ToWide(documentPath()))) {
    state.SkipWithError("cannot read the document");
    return;
  }
  for (auto _ : state) {
    auto document = parser.parse();
    benchmark::DoNotOptimize(document.get());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

/// Destroying the parsed document alone.
void BM_Destroy(benchmark::State& state) {
  rq::Parser parser;
  if (!parser.load(Orvan::Core::utf8ToWide(documentPath()))) {
    state.SkipWithError("cannot read the document");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto document = parser.parse();
    state.ResumeTiming();
    document.reset();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_Destroy)->Unit(benchmark::kMillisecond);

/// A parsed document laid out flat: its nodes in document order, and all
/// their characters in one string, so that building it again reads memory in
/// one sweep instead of following the document's pointers.
class FlatDocument {
 public:
  explicit FlatDocument(const rq::Document& document) {
    for (const auto& node : document.nodes) add(*node);
    roots = document.nodes.size();
  }

  /// A new document with the same nodes: the same heap objects as parsing
  /// allocates (each node, name, attribute, value and text, and each list at
  /// its exact size).
  std::unique_ptr<rq::Document> build() const {
    auto document = std::make_unique<rq::Document>();
    std::size_t next = 0;
    document->nodes.reserve(roots);
    for (std::size_t i = 0; i < roots; ++i)
      document->nodes.emplace_back(static_cast<rq::XMLElement*>(build(next).release()));
    return document;
  }

 private:
  struct Span {
    std::size_t offset, length;
  };
  struct Node {
    rq::NodeKind kind;
    Span name;  // the text of a text node
    std::size_t firstAttribute, attributeCount, childCount;
  };

  Span keep(const std::wstring& text) {
    characters += text;
    return {characters.size() - text.size(), text.size()};
  }
  std::wstring make(Span span) const {
    return std::wstring(characters.data() + span.offset, span.length);
  }

  void add(const rq::XMLNode& node) {
    if (node.kind == rq::TextNode) {
      nodes.push_back({node.kind, keep(static_cast<const rq::XMLText&>(node).text), 0, 0, 0});
      return;
    }
    const auto& element = static_cast<const rq::XMLElement&>(node);
    nodes.push_back({node.kind, keep(element.name), attributes.size(), element.attributes.size(),
                     element.children.size()});
    for (const auto& attribute : element.attributes)
      attributes.push_back({keep(attribute->name), keep(attribute->value)});
    for (const auto& child : element.children) add(*child);
  }

  std::unique_ptr<rq::XMLNode> build(std::size_t& next) const {
    const Node& node = nodes[next++];
    if (node.kind == rq::TextNode) return std::make_unique<rq::XMLText>(make(node.name));
    auto element = std::make_unique<rq::XMLElement>(node.kind);
    element->name = make(node.name);
    element->attributes.reserve(node.attributeCount);
    for (std::size_t i = 0; i < node.attributeCount; ++i) {
      const auto& attribute = attributes[node.firstAttribute + i];
      element->attributes.push_back(
          std::make_unique<rq::Attribute>(make(attribute.first), make(attribute.second)));
    }
    element->children.reserve(node.childCount);
    for (std::size_t i = 0; i < node.childCount; ++i) element->children.push_back(build(next));
    return element;
  }

  std::vector<Node> nodes;
  std::vector<std::pair<Span, Span>> attributes;
  std::wstring characters;
  std::size_t roots = 0;
};

/// What the document model costs by itself, without reading any text: the
/// parsed document is built again node by node from a flat copy, with one
/// heap object per node, attribute, name, value, text and list as parsing
/// allocates them, and destroyed. No parser of this model can go below it.
void BM_ModelBuildAndDestroy(benchmark::State& state) {
  rq::Parser parser;
  if (!parser.load(Orvan::Core::utf8ToWide(documentPath()))) {
    state.SkipWithError("cannot read the document");
    return;
  }
  const FlatDocument flat(*parser.parse());
  for (auto _ : state) {
    auto document = flat.build();
    benchmark::DoNotOptimize(document->nodes.data());
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_ModelBuildAndDestroy)->Unit(benchmark::kMillisecond);

void BM_PugixmlLoadFile(benchmark::State& state) {
  documentPath();  // the file is made before the clock starts
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(documentPath().c_str())) state.SkipWithError("load_file failed");
    if (!document.child("catalog")) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(&document);
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_PugixmlLoadFile)->Unit(benchmark::kMillisecond);

void BM_Tinyxml2LoadFile(benchmark::State& state) {
  documentPath();  // the file is made before the clock starts
  for (auto _ : state) {
    tinyxml2::XMLDocument document;
    if (document.LoadFile(documentPath().c_str()) != tinyxml2::XML_SUCCESS)
      state.SkipWithError("LoadFile failed");
    if (!document.FirstChildElement("catalog")) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(&document);
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_Tinyxml2LoadFile)->Unit(benchmark::kMillisecond);

/// expat builds no document: its handlers count the elements and text bytes
/// while the file is read in pieces of 64 KiB.
void BM_ExpatParseFile(benchmark::State& state) {
  documentPath();  // the file is made before the clock starts
  struct Counts {
    std::int64_t elements = 0;
    std::int64_t textBytes = 0;
  };
  std::vector<char> piece(std::size_t{64} << 10);
  for (auto _ : state) {
    Counts counts;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char**) {
          ++static_cast<Counts*>(data)->elements;
        },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int length) {
      static_cast<Counts*>(data)->textBytes += length;
    });
    std::FILE* in = std::fopen(documentPath().c_str(), "rb");
    bool ok = in != nullptr;
    while (ok) {
      const std::size_t got = std::fread(piece.data(), 1, piece.size(), in);
      const bool last = got < piece.size();
      ok = XML_Parse(parser, piece.data(), static_cast<int>(got), last) == XML_STATUS_OK;
      if (last) break;
    }
    if (in) std::fclose(in);
    XML_ParserFree(parser);
    if (!ok || counts.elements == 0) state.SkipWithError("expat failed");
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_ExpatParseFile)->Unit(benchmark::kMillisecond);

/// The floor: one memchr over the file's bytes for a byte they do not hold.
void BM_MemchrScan(benchmark::State& state) {
  std::ifstream in(documentPath(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (auto _ : state) {
    const void* found = std::memchr(bytes.data(), '\0', bytes.size());
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
