// A host that opens a session and keeps it until its input ends:
//
//   orvan_session_child PRODUCT TAG [remove]
//
// It writes "folder " and its temporary folder on a line of its own, then
// reads its standard input to the end and exits. With "remove", a first line
// of input has it remove the temporary folders that ended sessions left and
// write "removed " and their count before it reads on. The tests of left-over
// temporary folders end it by force to leave a folder behind, or start two at
// once to remove the same folders.
#include <orvan/Orvan.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  using namespace Orvan::Core;
  const bool remove = argc == 4 && std::strcmp(argv[3], "remove") == 0;
  if (argc != 3 && !remove) return 2;
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  try {
    core->initialize(argv[1], "1", argv[2]);
  } catch (const Orvan::Exception& exception) {
    std::fputs(exception.getFullMessage().c_str(), stderr);
    return 1;
  }
  std::printf("folder %s\n", core->getTemporaryDirectory().c_str());
  std::fflush(stdout);
  if (remove) {
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
    std::printf("removed %d\n", core->removeStaleTemporaryDirectories());
    std::fflush(stdout);
  }
  while (std::getchar() != EOF) {
  }
  Singleton<SingletonManager>::destroyInstance();
  return 0;
}
