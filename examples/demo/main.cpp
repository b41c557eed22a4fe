// The demo host: a tour of the library in one program, using only its public
// interface.
//
//   orvan_demo [version [tag]] [--ask]
//
// It initialises a session for a product named Demo, keeps the settings of a
// module of its own in a file, runs nested parallel work with a progress bar,
// writes an XML report and reads it back, stores entities, talks to itself
// over a loopback connection and, with --ask, asks a yes/no question.
#include <orvan/Orvan.h>
#include <orvan/properties/PropertyDeclaration.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Orvan::Core;

namespace {

/// A module of the host with one property of each type.
class Gallery : public Module, public Singleton<Gallery> {
 public:
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, Title, title, "Holiday pictures")
  ORVAN_PROPERTY(Integer, ThumbnailSize, thumbnailSize, 256)
  ORVAN_PROPERTY(Boolean, ShowCaptions, showCaptions, true)
  ORVAN_PROPERTY(Date, Created, created, Date(2026, 12, 20))
  ORVAN_PROPERTIES_END()

  std::string getName() const override { return "Gallery"; }

 private:
  friend class Singleton<Gallery>;
  Gallery() = default;
};

/// Writes every property of a module through the serializer, or reads it back.
void saveProperties(PropertiesOwner& owner, const std::string& path) {
  RegularFile file(path);
  file.openFile(FileStreamMode::Write);
  Serializer out(&file);
  std::vector<PropertyDescriptor> properties;
  owner.getProperties(properties);
  for (const PropertyDescriptor& p : properties) p.tool->writeValue(p.value, out);
}

void loadProperties(PropertiesOwner& owner, const std::string& path) {
  RegularFile file(path);
  file.openFile(FileStreamMode::Read);
  Serializer in(&file);
  std::vector<PropertyDescriptor> properties;
  owner.getProperties(properties);
  for (const PropertyDescriptor& p : properties) p.tool->readValue(p.value, in);
}

void printProperties(PropertiesOwner& owner) {
  std::vector<PropertyDescriptor> properties;
  owner.getProperties(properties);
  for (const PropertyDescriptor& p : properties)
    std::printf("  %-14s = %s\n", p.name.c_str(), p.tool->toString(p.value).c_str());
}

/// One chunk of the parallel work: sums its items in parallel again, so that
/// the progress bar shows nested work as one bar.
struct SumItems : Parallel::CallBack {
  SumItems(int start, int length, std::atomic<long long>& sum)
      : first(start), count(length), total(sum) {}
  void call() override;
  int first, count;
  std::atomic<long long>& total;
};

struct SumRange : Parallel::CallBack {
  SumRange(int start, int length, std::atomic<long long>& sum)
      : first(start), count(length), total(sum) {}
  void call() override {
    long long sum = 0;
    for (int i = first; i < first + count; ++i) sum += i;
    total += sum;
    if (first % 100000 == 50000) throw std::runtime_error("a job that fails on purpose");
  }
  int first, count;
  std::atomic<long long>& total;
};

void SumItems::call() {
  Parallel ranges;  // made inside a job: its progress is a share of this chunk
  ranges.setProgress(new ParallelProgress(count / 1000));
  ranges.setProgressEnabled(true);
  for (int i = first; i < first + count; i += 1000) ranges.add(new SumRange(i, 1000, total));
}

long long runParallelWork(int items) {
  std::atomic<long long> total{0};
  {
    Parallel chunks;
    auto* overall = new ParallelProgress(items / 25000);  // owned by `chunks`
    chunks.setProgress(overall);
    chunks.setProgressEnabled(true);
    ProgressManager::getInstance()->setRoot(overall);
    for (int first = 0; first < items; first += 25000)
      chunks.add(new SumItems(first, 25000, total));
  }  // waits for every job; the bar is cleared when `overall` goes
  return total;
}

void writeReport(const std::string& path, long long total, int items) {
  RegularFile file(path);
  file.openFile(FileStreamMode::Write);
  {
    XmlWriter xml(file, "UTF-8", "1.0");
    xml.openTag("report").addAttribute("product", "Demo & friends");
    xml.openTag("work").addAttribute("items", items).setContent(std::to_string(total)).closeTag();
    xml.openTag("note").setContent("sums < 2^63 \"exactly\"").closeTag();
    xml.closeTag();
  }
  file.close();
}

void readReport(const std::string& path) {
  std::wstring widePath(path.begin(), path.end());
  rq::Parser parser;
  if (!parser.load(widePath)) return;
  std::unique_ptr<rq::Document> document = parser.parse();
  rq::XMLElement* report = document->findElement(L"report");
  rq::XMLElement* work = report ? report->findChild(L"work") : nullptr;
  rq::Attribute* items = work ? work->findAttribute(L"items") : nullptr;
  if (!report || !work || !items || work->children.empty()) return;
  auto* text = static_cast<rq::XMLText*>(work->children.front().get());
  std::printf("  read back: items=%ls, total=%ls\n", items->value.c_str(), text->text.c_str());
}

struct Picture : Entity {
  explicit Picture(std::atomic<int>& endings) : ended(endings) {}
  void destroyEntity(int) override {
    ++ended;
    delete this;
  }
  std::atomic<int>& ended;
};

void talkOverLoopback() {
  TCPListener listener("127.0.0.1", 0);
  std::thread server([&listener] {
    std::unique_ptr<Socket> peer = listener.accept(5000000);
    if (!peer) return;
    Serializer channel(peer.get());
    std::string question;
    std::int32_t number = 0;
    channel >> question >> number;
    channel << std::string("pong: " + question) << number * 2;
  });
  TCPSocket client;
  if (client.connect("127.0.0.1", listener.getPort(), 5000000)) {
    Serializer channel(&client);
    channel << std::string("ping") << std::int32_t(21);
    std::string answer;
    std::int32_t number = 0;
    channel >> answer >> number;
    std::printf("  port %u answered \"%s\" and %d\n", listener.getPort(), answer.c_str(), number);
  }
  server.join();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  bool ask = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ask") == 0)
      ask = true;
    else
      words.emplace_back(argv[i]);
  }
  const std::string version = words.size() > 0 ? words[0] : "1.0.0";
  const std::string tag = words.size() > 1 ? words[1] : "";

  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  try {
    // 1. The session: folders, the session log, a private temporary folder.
    if (!core->isInitialized()) core->initialize("Demo", version, tag);
    std::printf("Session\n");
    std::printf("  per-user data folder:  %s\n", core->getUserDirectory().c_str());
    std::printf("  all-users data folder: %s\n", core->getSharedDirectory().c_str());
    std::printf("  session log:           %s\n", core->sessionLog.load()->getPath().c_str());
    std::printf("  temporary folder:      %s\n", core->getTemporaryDirectory().c_str());
    std::printf("  installation folder:   %s\n", core->getInstallationDirectory().c_str());
    std::printf("  processors:            %u\n", Portable::getCPUCoreCount());

    // 2. A module's properties: listed, changed as text, saved and read back.
    Gallery* gallery = Singleton<Gallery>::getInstance();
    std::printf("Gallery settings\n");
    printProperties(*gallery);
    std::vector<PropertyDescriptor> properties;
    gallery->getProperties(properties);
    properties[1].tool->fromString(properties[1].value, "512");
    const std::string settingsFile = core->getUserDirectory() + "/gallery.bin";
    saveProperties(*gallery, settingsFile);
    gallery->thumbnailSize = 0;
    loadProperties(*gallery, settingsFile);
    std::printf("  after saving to %s and reading back: ThumbnailSize = %d\n", settingsFile.c_str(),
                gallery->thumbnailSize);

    // 3. Nested parallel work with a progress bar; two jobs throw on purpose
    // (their errors go to the log) and the others carry on.
    std::printf("Parallel work on %d threads\n", core->threadCount);
    const int items = 400000;
    const long long total = runParallelWork(items);
    Log::info("sum of %d items: %lld\n", items, total);
    Log::warning("this is a warning\n");
    Log::log("this line goes to the session log only\n");

    // 4. An XML report, written and read back.
    const std::string report = core->getTemporaryDirectory() + "/report.xml";
    std::printf("XML report %s\n", report.c_str());
    writeReport(report, total, items);
    readReport(report);

    // 5. Entities in the database, cleared in parallel.
    std::atomic<int> ended{0};
    for (int i = 0; i < 10000; ++i) core->dataBase.add(new Picture(ended));
    core->dataBase.clear();
    std::printf("Database: %d entities stored and cleared\n", ended.load());

    // 6. A serialized message over a loopback connection.
    std::printf("Network\n");
    talkOverLoopback();

    // 7. A question, only when asked for, so that the demo runs unattended.
    if (ask && core->getConsole()->ask("Did you enjoy the tour? ")) Log::info("Glad to hear it.\n");
  } catch (const Orvan::Exception& e) {
    std::fprintf(stderr, "demo failed: %s", e.getFullMessage().c_str());
    return 1;
  }
  Singleton<SingletonManager>::destroyInstance();  // every singleton, the core module included
  return 0;
}
