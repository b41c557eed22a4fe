// The XML writer producing a document of about 50 MB into a file, beside
// tinyxml2's XMLPrinter streaming the same records to a file, pugixml building
// them as a document and saving it with save_file, and one fwrite of the very
// same bytes: the floor that the C runtime and the disk (or page cache) set.
// All write to the same file in the system's temporary folder, which is
// removed at the end.
#include <orvan/IO/RegularFile.h>
#include <orvan/xml/XmlWriter.h>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Orvan::Core::FileStreamMode;
using Orvan::Core::RegularFile;
using Orvan::Core::XmlWriter;

// About 300 bytes per record.
constexpr int recordCount = 170000;

std::string benchPath() {
  return (std::filesystem::temp_directory_path() / "orvan-xmlwriter-bench.xml").string();
}

// Records with attributes, text, a few values that need escaping and a short
// list of children; the texts are built once so that the loop measures the
// writer, not the making of its input.
const std::vector<std::string>& names() {
  static const std::vector<std::string> result = [] {
    std::vector<std::string> made;
    for (int i = 0; i < 1000; ++i) made.push_back("item-" + std::to_string(i));
    return made;
  }();
  return result;
}
const std::string plainText =
    "A plain description of the record that runs to a realistic length, with no markup in it";
const std::string markedText = "Values such as a < b & c > d and \"quoted\" words need escaping";

void writeCatalog(const std::string& path) {
  const std::vector<std::string>& names = ::names();

  RegularFile file(path);
  file.openFile(FileStreamMode::Write);
  {
    XmlWriter xml(file, "utf-8", "1.0");
    xml.openTag("catalog").addAttribute("records", recordCount);
    for (int i = 0; i < recordCount; ++i) {
      xml.openTag("record").addAttribute("id", i).addAttribute("name", names[i % 1000]);
      xml.addAttribute("price", i % 997).addAttribute("state", i % 16 == 0 ? "new & used" : "new");
      xml.openTag("title").setContent(names[(i * 7) % 1000]).closeTag();
      xml.openTag("description").setContent(i % 8 == 0 ? markedText : plainText).closeTag();
      xml.openTag("tags");
      xml.openTag("tag").setContent("alpha").closeTag();
      xml.openTag("tag").setContent("beta").closeTag();
      xml.closeTag();
      xml.closeTag();
    }
    xml.closeTag();
  }
  file.close();
}

std::int64_t fileSize(const std::string& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

void BM_XmlWriterDocument(benchmark::State& state) {
  const std::string path = benchPath();
  for (auto _ : state) writeCatalog(path);
  state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_XmlWriterDocument)->Unit(benchmark::kMillisecond);

/// tinyxml2's streaming printer writing the same records to a file.
void BM_Tinyxml2Printer(benchmark::State& state) {
  const std::string path = benchPath();
  const std::vector<std::string>& names = ::names();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
      state.SkipWithError("cannot open the output file");
      break;
    }
    {
      tinyxml2::XMLPrinter xml(out);
      xml.PushHeader(false, true);
      xml.OpenElement("catalog");
      xml.PushAttribute("records", recordCount);
      for (int i = 0; i < recordCount; ++i) {
        xml.OpenElement("record");
        xml.PushAttribute("id", i);
        xml.PushAttribute("name", names[i % 1000].c_str());
        xml.PushAttribute("price", i % 997);
        xml.PushAttribute("state", i % 16 == 0 ? "new & used" : "new");
        xml.OpenElement("title");
        xml.PushText(names[(i * 7) % 1000].c_str());
        xml.CloseElement();
        xml.OpenElement("description");
        xml.PushText((i % 8 == 0 ? markedText : plainText).c_str());
        xml.CloseElement();
        xml.OpenElement("tags");
        xml.OpenElement("tag");
        xml.PushText("alpha");
        xml.CloseElement();
        xml.OpenElement("tag");
        xml.PushText("beta");
        xml.CloseElement();
        xml.CloseElement();
        xml.CloseElement();
      }
      xml.CloseElement();
    }
    std::fclose(out);
    bytes = fileSize(path);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Tinyxml2Printer)->Unit(benchmark::kMillisecond);

/// pugixml: the same records built as a document, then saved with save_file.
void BM_PugixmlSaveFile(benchmark::State& state) {
  const std::string path = benchPath();
  const std::vector<std::string>& names = ::names();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    pugi::xml_document document;
    pugi::xml_node catalog = document.append_child("catalog");
    catalog.append_attribute("records") = recordCount;
    for (int i = 0; i < recordCount; ++i) {
      pugi::xml_node record = catalog.append_child("record");
      record.append_attribute("id") = i;
      record.append_attribute("name") = names[i % 1000].c_str();
      record.append_attribute("price") = i % 997;
      record.append_attribute("state") = i % 16 == 0 ? "new & used" : "new";
      record.append_child("title").text() = names[(i * 7) % 1000].c_str();
      record.append_child("description").text() = (i % 8 == 0 ? markedText : plainText).c_str();
      pugi::xml_node tags = record.append_child("tags");
      tags.append_child("tag").text() = "alpha";
      tags.append_child("tag").text() = "beta";
    }
    if (!document.save_file(path.c_str(), "  ")) {
      state.SkipWithError("save_file failed");
      break;
    }
    bytes = fileSize(path);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PugixmlSaveFile)->Unit(benchmark::kMillisecond);

/// The floor: the bytes that the writer produced, written with one fwrite.
void BM_FwriteSameBytes(benchmark::State& state) {
  const std::string path = benchPath();
  writeCatalog(path);
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
      state.SkipWithError("cannot open the output file");
      break;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
