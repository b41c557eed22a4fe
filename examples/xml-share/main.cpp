// Reads the paths of XML files, separated by null characters, from standard
// input, loads and parses each with the wide XML parser twice, with the
// default options and with every option on, and writes to standard error how
// many of them gave a document with at least one element. With --failures it
// also lists, for every option on, each file that did not, with the reason.
// The loader's own messages go to standard output. scripts/xml-share feeds it
// the files that xmllint judges well-formed.
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Parser.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

/// Whether the file parses to a document holding an element; `why` says what
/// went wrong when it does not.
bool parsesToAnElement(const std::string& path, const rq::Parser::Options& options,
                       std::string& why) {
  rq::Parser parser;
  try {
    if (!parser.load(Orvan::Core::utf8ToWide(path), options)) {
      why = "not loaded";
      return false;
    }
    const auto document = parser.parse(options);
    for (const auto& node : document->nodes)
      if (node->kind == rq::ElementNode) return true;
  } catch (const std::exception& error) {
    why = error.what();
  }
  const rq::Parser::Error& error = parser.getError();
  if (!error.reason.empty())
    why += (why.empty() ? "" : ": ") + std::to_string(error.line) + ":" +
           std::to_string(error.column) + " " + error.reason;
  if (why.empty()) why = "no element";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listFailures = argc > 1 && std::strcmp(argv[1], "--failures") == 0;
  rq::Parser::Options every;
  every.utf8 = every.keepLineEnds = every.allowDoctype = every.allowCdata = true;
  long files = 0, byDefault = 0, withEvery = 0;
  std::string path;
  while (std::getline(std::cin, path, '\0')) {
    if (path.empty()) continue;
    ++files;
    std::string why;
    if (parsesToAnElement(path, rq::Parser::Options(), why)) ++byDefault;
    why.clear();
    if (parsesToAnElement(path, every, why))
      ++withEvery;
    else if (listFailures)
      std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
  }
  const auto share = [&](long count) { return files ? 100.0 * count / files : 0.0; };
  std::fprintf(stderr, "%ld well-formed XML files\n", files);
  std::fprintf(stderr, "default options:    %ld parse to a non-empty document (%.1f %%)\n",
               byDefault, share(byDefault));
  std::fprintf(stderr, "every option on:    %ld parse to a non-empty document (%.1f %%)\n",
               withEvery, share(withEvery));
  return 0;
}
