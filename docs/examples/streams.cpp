/*
 * Shows two uses of a stream: text lines written, appended and read back through a file, then
 * typed values sent through a serializer into memory and out again. The file lives in the
 * session's temporary folder, so the core must be initialized before its path is built. A failed
 * comparison makes the exit code 1.
 */
#include <orvan/Orvan.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace Orvan::Core;

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "1.0", "streams");
    const std::string path = core->getTemporaryDirectory() + "/lines.txt";

    RegularFile file(path);
    file.openFile(FileStreamMode::Write);  // creates or truncates
    file.writeFormatted("first line\r\n");
    file.close();
    file.openFile(FileStreamMode::Append);  // keeps what is there
    file.writeFormatted("  %s %d  \n", "second line", 2);
    file.close();

    file.openFile(FileStreamMode::Read);
    std::vector<std::string> lines;
    std::string line;
    while (file.getLine(line, true) >= 0) lines.push_back(line);  // -1 at the end
    file.close();
    for (const std::string& text : lines) std::printf("line: [%s]\n", text.c_str());
    if (lines.size() != 2 || lines[0] != "first line" || lines[1] != "second line 2") ++failures;

    // The serializer: 4 little-endian bytes per integer, a 32-bit length
    // before the bytes of a string, 1 byte per bool or char.
    MemoryStream memory;
    Serializer out(&memory);
    out << std::int32_t(0x01020304) << std::string("hi") << true << 'x';
    const std::vector<std::uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 0x02, 0x00,
                                                0x00, 0x00, 'h',  'i',  0x01, 'x'};
    std::printf("%d bytes:", static_cast<int>(memory.getBytes().size()));
    for (std::uint8_t byte : memory.getBytes()) std::printf(" %02x", byte);
    std::printf("\n");
    if (memory.getBytes() != expected) ++failures;

    // A second serializer on the same stream reads from the first byte. The reads must match the
    // writes in type and order, since the twelve bytes hold no type tags.
    Serializer in(&memory);
    std::int32_t number = 0;
    std::string text;
    bool flag = false;
    char letter = 0;
    in >> number >> text >> flag >> letter;
    if (number != 0x01020304 || text != "hi" || !flag || letter != 'x' || !memory.eof()) ++failures;
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
