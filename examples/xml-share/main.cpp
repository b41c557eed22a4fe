// Reads the paths of XML files, separated by null characters, from standard
// input, loads and parses each with the wide XML parser: with the default
// options, and with every option on, both without and with decodeEntities.
// It writes to standard error how many of them gave a document with at least
// one element under each. With --failures it also lists, for every option on
// with decodeEntities (which fails wherever every option without it does),
// each file that did not, with the reason. The loader's own messages go to
// standard output. scripts/xml-share feeds it the files that xmllint judges
// well-formed.
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Parser.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

/// Whether the parser's text parses to a document holding an element; `why`
/// says what went wrong when it does not.
bool parsesToAnElement(rq::Parser& parser, const rq::Parser::Options& options, std::string& why) {
  why.clear();
  try {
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

/// Loads the file under the options' load options; false, with `why`, when
/// it cannot be loaded.
bool load(rq::Parser& parser, const std::string& path, const rq::Parser::Options& options,
          std::string& why) {
  try {
    if (parser.load(Orvan::Core::utf8ToWide(path), options)) return true;
    why = "not loaded";
  } catch (const std::exception& error) {
    why = error.what();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listFailures = argc > 1 && std::strcmp(argv[1], "--failures") == 0;
  rq::Parser::Options every;
  every.utf8 = every.keepLineEnds = every.allowDoctype = every.allowCdata = true;
  rq::Parser::Options decoding = every;
  decoding.decodeEntities = true;
  long files = 0, byDefault = 0, withEvery = 0, withDecoding = 0;
  std::string path;
  while (std::getline(std::cin, path, '\0')) {
    if (path.empty()) continue;
    ++files;
    std::string why;
    rq::Parser parser;
    if (load(parser, path, rq::Parser::Options(), why) &&
        parsesToAnElement(parser, rq::Parser::Options(), why))
      ++byDefault;
    // Both of the others read the file the same way: it is loaded once.
    if (!load(parser, path, every, why)) {
      if (listFailures) std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
      continue;
    }
    if (parsesToAnElement(parser, every, why)) ++withEvery;
    if (parsesToAnElement(parser, decoding, why))
      ++withDecoding;
    else if (listFailures)
      std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
  }
  const auto share = [&](long count) { return files ? 100.0 * count / files : 0.0; };
  std::fprintf(stderr, "%ld well-formed XML files\n", files);
  std::fprintf(stderr,
               "default options:                   %ld parse to a non-empty document (%.1f %%)\n",
               byDefault, share(byDefault));
  std::fprintf(stderr,
               "every option on:                   %ld parse to a non-empty document (%.1f %%)\n",
               withEvery, share(withEvery));
  std::fprintf(stderr,
               "every option on, decodeEntities:   %ld parse to a non-empty document (%.1f %%)\n",
               withDecoding, share(withDecoding));
  return 0;
}
