// A host that opens a session and keeps it until its input ends:
//
//   orvan_session_child PRODUCT TAG
//
// It writes "folder " and its temporary folder on a line of its own, then
// reads its standard input to the end and exits. The tests of left-over
// temporary folders end it by force to leave a folder behind.
#include <orvan/Orvan.h>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace Orvan::Core;
  if (argc != 3) return 2;
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  try {
    core->initialize(argv[1], "1", argv[2]);
  } catch (const Orvan::Exception& exception) {
    std::fputs(exception.getFullMessage().c_str(), stderr);
    return 1;
  }
  std::printf("folder %s\n", core->getTemporaryDirectory().c_str());
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  Singleton<SingletonManager>::destroyInstance();
  return 0;
}
