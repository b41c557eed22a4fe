#include <orvan/Orvan.h>

#include <cstdio>
#include <string>

using namespace Orvan::Core;

int main() {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  int failures = 0;
  try {
    if (!core->isInitialized()) core->initialize("OrvanDocs", "2.3.1", "session");

    std::printf("%s %s (short form %s)\n", core->getProductName().c_str(),
                core->getVersion(0).c_str(), core->getVersion(2).c_str());
    if (core->getVersion(0) != "2.3.1" || core->getVersion(2) != "2.3") ++failures;

    const std::string folders[] = {core->getUserDirectory(), core->getSharedDirectory(),
                                   core->getTemporaryDirectory()};
    for (const std::string& folder : folders) {
      std::printf("folder %s\n", folder.c_str());
      if (!Portable::isDirectory(folder)) ++failures;
    }

    // LOG lines go to the session log only; INFO lines also to the console.
    Log::log("session example: a line for the log file\n");
    Log::info("session log at %s\n", core->sessionLog.load()->getPath().c_str());

    RegularFile log(core->sessionLog.load()->getPath());
    log.openFile(FileStreamMode::Read);
    bool found = false;
    std::string line;
    while (log.getLine(line, true) >= 0)
      if (line.find("session example: a line for the log file") != std::string::npos) found = true;
    log.close();
    if (!found) ++failures;

    // [stale]
    // Opt in: remove what sessions of this product left when their process
    // ended without cleaning up (a crash, a kill). Live sessions keep theirs.
    const int removed = core->removeStaleTemporaryDirectories();
    std::printf("%d left-over temporary folders removed\n", removed);
    const std::string own = core->getTemporaryDirectory();
    if (removed < 0 || !Portable::isDirectory(own) || !Portable::fileExists(own + ".owner"))
      ++failures;
    // [/stale]
  } catch (const Orvan::Exception& e) {
    std::fputs(e.getFullMessage().c_str(), stderr);
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();
  return failures == 0 ? 0 : 1;
}
