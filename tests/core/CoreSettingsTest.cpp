/*
 * Follows the core module's two settings from stored value to effect: the thread count resizes the
 * worker pool and the debug switch alters the session log's level mask. Settings are changed as
 * text through their property descriptors, through setters, or by assigning fields and calling
 * notifyAllChanged. Storing a value and applying it are separate steps, so a value can be kept
 * although applying it fails, as happens while jobs are queued. The last test fixes the order in
 * which entities and receivers end when the core is destroyed.
 */
#include <orvan/core/OrvanCore.h>

#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/Parallel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/CapturingConsole.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class CoreSettingsTest : public ::testing::Test {
 protected:
  // Destroys the core after each test, so the next one starts from default settings.
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }

  OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }

  /// The core module's descriptor of the named setting.
  PropertyDescriptor setting(const std::string& name) {
    std::vector<PropertyDescriptor> list;
    core()->getProperties(list);
    for (const PropertyDescriptor& descriptor : list)
      if (descriptor.name == name) return descriptor;
    // FAIL would return without a value and does not compile here; the test goes on with a default
    // descriptor.
    ADD_FAILURE() << "no setting " << name;
    return PropertyDescriptor();
  }

  /// Writes a setting as text, as a host's settings dialog would, and applies it.
  void write(const std::string& name, const std::string& text) {
    const PropertyDescriptor descriptor = setting(name);
    // fromString stores the value straight into the core's field; nothing acts on it until
    // onPropertyChanged is called. A failed assertion leaves only this helper, not the test.
    ASSERT_TRUE(descriptor.tool->fromString(descriptor.value, text)) << name << " = " << text;
    core()->onPropertyChanged(name);
  }
};

TEST_F(CoreSettingsTest, CoreModuleListsItsTwoSettings) {
  std::vector<PropertyDescriptor> list;
  core()->getProperties(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "ThreadCount");
  EXPECT_EQ(list[0].type, PropertyType::Integer);
  EXPECT_EQ(list[0].value, &core()->threadCount);
  EXPECT_EQ(list[1].name, "EnableDebugLog");
  EXPECT_EQ(list[1].type, PropertyType::Boolean);
  EXPECT_EQ(list[1].value, &core()->enableDebugLog);
  for (const PropertyDescriptor& descriptor : list) {
    EXPECT_EQ(descriptor.owner, static_cast<PropertiesOwner*>(core()));
    EXPECT_TRUE(descriptor.flagA);
    EXPECT_FALSE(descriptor.flagB);
    EXPECT_FALSE(descriptor.isVirtual);
    EXPECT_EQ(descriptor.extra, 0);
  }
  EXPECT_EQ(list[0].tool->toString(list[0].value), std::to_string(Portable::getCPUCoreCount()));
  EXPECT_EQ(list[1].tool->toString(list[1].value), "False");
}

TEST_F(CoreSettingsTest, EnableDebugLogAddsAndRemovesTheCustomDebugLevel) {
  // The switch toggles one bit: 0x4F + 0x80 = 0xCF. Case does not matter in "true", and other text
  // such as "yes" reads as false. The rows alternate, so every step has to change the mask, while
  // the console's mask stays as it was.
  const struct {
    const char* text;
    std::uint32_t sessionMask;
  } cases[] = {{"tRuE", 0xCF}, {"False", 0x4F}, {"TRUE", 0xCF},
               {"yes", 0x4F},  {"true", 0xCF},  {"", 0x4F}};
  for (const auto& c : cases) {
    write("EnableDebugLog", c.text);
    EXPECT_EQ(core()->sessionLogLevelMask.load(), c.sessionMask) << c.text;
    EXPECT_EQ(core()->consoleLevelMask.load(), 0x47u) << c.text;
  }
}

TEST_F(CoreSettingsTest, ThreadCountRebuildsThePoolsWorkers) {
  write("ThreadCount", "3");
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 3);
  write("ThreadCount", "0");
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 0);
  write("ThreadCount", "2");
  // Names count from 0 again after the pool was emptied.
  const std::vector<std::string> expected = {"Parallel::Pool thread #0",
                                             "Parallel::Pool thread #1"};
  EXPECT_EQ(Parallel::Pool::instance()->getWorkerNames(), expected);
}

TEST_F(CoreSettingsTest, ThreadCountCannotChangeWhileJobsAreQueued) {
  struct Nothing : Parallel::CallBack {
    void call() override {}
  };
  core()->productName = "Demo";
  write("ThreadCount", "0");  // no worker: the jobs below stay queued
  Parallel parallel;
  parallel.add(new Nothing).add(new Nothing);
  const PropertyDescriptor descriptor = setting("ThreadCount");
  // Done by hand and not with write, whose onPropertyChanged would throw outside the try block.
  ASSERT_TRUE(descriptor.tool->fromString(descriptor.value, "4"));
  try {
    core()->onPropertyChanged("ThreadCount");
    FAIL() << "the pool was resized with jobs queued";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getMessage(), "Demo must be restarted to apply this change\n");
  }
  // The new value stays stored although the pool kept its size.
  EXPECT_EQ(core()->threadCount, 4);
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 0);
  parallel.wait();  // the waiting thread runs its own jobs
}

TEST_F(CoreSettingsTest, SettersChangeTheSettingsAsTheirPropertiesDo) {
  core()->setThreadCount(3);
  EXPECT_EQ(core()->threadCount, 3);
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 3);
  core()->setThreadCount(0);
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 0);
  for (const bool enable : {true, false, true}) {
    core()->setEnableDebugLog(enable);
    EXPECT_EQ(core()->enableDebugLog, enable);
    EXPECT_EQ(core()->sessionLogLevelMask.load(), enable ? 0xCFu : 0x4Fu);
    EXPECT_EQ(core()->consoleLevelMask.load(), 0x47u);
  }

  // With jobs queued the pool keeps its workers; the value is kept, as
  // through the property.
  struct Nothing : Parallel::CallBack {
    void call() override {}
  };
  core()->productName = "Demo";
  Parallel parallel;
  parallel.add(new Nothing);
  try {
    core()->setThreadCount(5);
    FAIL() << "the pool was resized with jobs queued";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getMessage(), "Demo must be restarted to apply this change\n");
  }
  EXPECT_EQ(core()->threadCount, 5);
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 0);
  parallel.wait();
}

TEST_F(CoreSettingsTest, NotifyAllChangedResizesThePoolAndReappliesTheDebugBit) {
  // Assigning the fields only stores the values; the pool and the mask follow with
  // notifyAllChanged.
  core()->threadCount = 1;
  core()->enableDebugLog = true;
  core()->notifyAllChanged();
  EXPECT_EQ(Parallel::Pool::instance()->getSize(), 1);
  EXPECT_EQ(core()->sessionLogLevelMask.load(), 0xCFu);
}

TEST_F(CoreSettingsTest, DestroyingTheCoreModuleEndsEntitiesAndReceiversWhileItsConsoleStands) {
  struct LoggingEntity : Entity {
    void destroyEntity(int) override {
      Log::error("entity ended\n");
      // The entity frees itself, so it has to come from new; the receiver below is a local and is
      // only detached.
      delete this;
    }
  };
  struct LoggingReceiver : Emitter::IReceiver {
    void onReceive(Emitter*, Emitter::IMessage* message) override { message->release(); }
    void onDetached(Emitter*) override { Log::error("receiver detached\n"); }
  };
  Testing::CapturingConsole console;
  LoggingReceiver receiver;
  core()->setConsole(&console);
  core()->dataBase.add(new LoggingEntity);
  core()->attach(&receiver);
  // Destroyed here and not in TearDown, because by then the local console and receiver would be
  // gone.
  Singleton<OrvanCore>::destroyInstance();
  const std::vector<std::string> expected = {"entity ended\n", "receiver detached\n"};
  EXPECT_EQ(console.texts(), expected);
}

}  // namespace
