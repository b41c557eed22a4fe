// What an owner class gets from its property declarations: the descriptors in
// getProperties, the tool singletons, the virtual-property copies, the setter
// and the notifications.
#include <orvan/core/SingletonManager.h>
#include <orvan/properties/PropertiesOwner.h>
#include <orvan/properties/PropertyDeclaration.h>
#include <orvan/properties/UserProperties.h>
#include <orvan/types/Date.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;

/// An owner that writes down every hook it hears, in order, and may throw
/// from onPropertyChanged for one property.
class Gadget : public PropertiesOwner {
 public:
  // Every ORVAN_PROPERTY line between BEGIN and END adds a field plus nested names built from the
  // first argument, such as Speed_Name_, Speed_Tool_ and Speed_Virtual_Property. The order of the
  // lines matters: the tests index the descriptors by it (0 Label, 1 Speed, 2 Enabled, 3 Built),
  // and so do the expected journals.
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, Label, label, "gadget")
  ORVAN_PROPERTY_EX(Integer, Speed, speed, 3,
                    PropertyFixedValues().withExtra(7).withFlagA().withText("rpm"))
  ORVAN_PROPERTY_SETTER(Speed, speed)
  ORVAN_PROPERTY_EX(Boolean, Enabled, enabled, true, PropertyFixedValues().withFlagB())
  ORVAN_PROPERTY(Date, Built, built, Date(2020, 5, 17))
  ORVAN_PROPERTIES_END()

  std::string getTypeName() const override { return "Gadget"; }

  // Records the speed of the object the hook runs on, so that the journal shows on which side of
  // the store the hook was called.
  void beforeSet() override { journal.push_back("beforeSet " + std::to_string(speed)); }
  void afterSet() override { journal.push_back("afterSet " + std::to_string(speed)); }
  void onPropertyChanging(const std::string& name) override {
    journal.push_back("changing " + name);
  }
  // The entry is written before the throw, so a refused property still ends up in the journal as
  // its last line.
  void onPropertyChanged(const std::string& name) override {
    journal.push_back("changed " + name);
    if (name == throwOn) throw std::runtime_error("refused " + name);
  }

  std::vector<std::string> journal;
  std::string throwOn;
};

/// An owner without properties of its own.
class Plain : public PropertiesOwner {
 public:
  std::string getTypeName() const override { return "Plain"; }
  // Both hooks write bare names to one list, so a test that cares which hook ran has to call only
  // one kind.
  void onPropertyChanging(const std::string& name) override { heard.push_back(name); }
  void onPropertyChanged(const std::string& name) override { heard.push_back(name); }
  std::vector<std::string> heard;
};

class PropertiesOwnerTest : public ::testing::Test {
 protected:
  // Registrations must not carry over to the next test:
  // ToolsAreRegisteredSingletonsSharedByEveryOwner expects an exact count in the manager.
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }

  // The descriptors point into the owner's fields, so the owner has to outlive the returned list.
  static std::vector<PropertyDescriptor> propertiesOf(PropertiesOwner& owner) {
    std::vector<PropertyDescriptor> list;
    owner.getProperties(list);
    return list;
  }
};

TEST_F(PropertiesOwnerTest, DescriptorsFollowDeclarationOrderAndPointAtTheFields) {
  Gadget gadget;
  // One entry is put in beforehand, so the expected size is 1 + 4 = 5 and the gadget's own
  // descriptors start at index 1.
  std::vector<PropertyDescriptor> list(1);
  list[0].name = "already there";
  gadget.getProperties(list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].name, "already there");  // appended, not replaced

  // One row per declaration, in the same order. The type codes are written as plain numbers so
  // that renumbering the enum fails here. A declaration without fixed values is expected to give
  // extra 0, both flags false and an empty text.
  const struct {
    const char* name;
    int code;
    void* value;
    _PropertyTool* tool;
    std::int32_t extra;
    bool flagA, flagB;
    const char* text;
  } expected[] = {
      {"Label", 0, &gadget.label, Gadget::Label_Tool_::getInstance(), 0, false, false, ""},
      {"Speed", 2, &gadget.speed, Gadget::Speed_Tool_::getInstance(), 7, true, false, "rpm"},
      {"Enabled", 9, &gadget.enabled, Gadget::Enabled_Tool_::getInstance(), 0, false, true, ""},
      {"Built", 14, &gadget.built, Gadget::Built_Tool_::getInstance(), 0, false, false, ""},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const PropertyDescriptor& d = list[i + 1];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(d.name, expected[i].name);
    EXPECT_EQ(static_cast<int>(d.type), expected[i].code);
    EXPECT_EQ(d.owner, static_cast<PropertiesOwner*>(&gadget));
    EXPECT_EQ(d.value, expected[i].value);
    EXPECT_EQ(d.tool, expected[i].tool);
    EXPECT_FALSE(d.isVirtual);
    EXPECT_EQ(d.extra, expected[i].extra);
    EXPECT_EQ(d.flagA, expected[i].flagA);
    EXPECT_EQ(d.flagB, expected[i].flagB);
    EXPECT_EQ(d.text, expected[i].text);
  }
  // A descriptor that no property has filled in carries a code different from the four in the
  // table.
  EXPECT_EQ(static_cast<int>(PropertyDescriptor().type), 34);
  EXPECT_STREQ(Gadget::Speed_Name_, "Speed");
}

TEST_F(PropertiesOwnerTest, ToolsAreRegisteredSingletonsSharedByEveryOwner) {
  Gadget first, second;
  const std::vector<PropertyDescriptor> a = propertiesOf(first), b = propertiesOf(second);
  SingletonManager* manager = Singleton<SingletonManager>::getInstance();
  // The tool belongs to the declaration and the value to the object, which is why every tool call
  // has to be given the value pointer.
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].tool, b[i].tool);
    EXPECT_NE(a[i].value, b[i].value);
  }
  EXPECT_TRUE(manager->isRegistered(Gadget::Label_Tool_::getInstance()));
  // Two gadgets with four properties each still make four registrations, not eight, and the
  // manager does not count itself.
  EXPECT_EQ(manager->getRegisteredCount(), 4u);
}

TEST_F(PropertiesOwnerTest, WritingThroughADescriptorChangesTheFieldSilently) {
  Gadget gadget;
  const std::vector<PropertyDescriptor> list = propertiesOf(gadget);
  // The tool gets nothing but the address of the field, so it writes there directly; the empty
  // journal at the end shows that no hook of the owner ran.
  EXPECT_TRUE(list[0].tool->fromString(list[0].value, R"("a \"b\"")"));
  EXPECT_TRUE(list[1].tool->fromString(list[1].value, "250"));
  // Month 13 is refused and the field keeps its default of 2020-05-17, hence the check for month 5
  // below.
  EXPECT_FALSE(list[3].tool->fromString(list[3].value, "2020-13-01"));
  EXPECT_EQ(gadget.speed, 250);
  EXPECT_EQ(gadget.label, R"(a "b")");
  EXPECT_EQ(gadget.built.month, 5);
  EXPECT_TRUE(gadget.journal.empty());
}

TEST_F(PropertiesOwnerTest, VirtualPropertiesAreIndependentCopies) {
  Gadget gadget;
  const PropertyDescriptor speed = propertiesOf(gadget)[1];
  // The caller owns the returned object, so it goes straight into a unique_ptr.
  std::unique_ptr<VirtualProperty> copy(speed.tool->createVirtualProperty(speed.value));
  // The copy is of the class generated for this very property, not just of a general integer
  // class; the name, flag and text checked below belong to the declaration.
  ASSERT_NE(dynamic_cast<Gadget::Speed_Virtual_Property*>(copy.get()), nullptr);

  Plain other;
  PropertyDescriptor d;
  // The owner comes from the argument. The copy is not tied to the gadget it was made from and
  // reports whichever owner the caller names.
  copy->getDescriptor(d, &other);
  EXPECT_TRUE(d.isVirtual);
  EXPECT_EQ(d.owner, &other);
  // The value pointer leads into the copy itself, so the descriptor is usable only while the copy
  // lives.
  EXPECT_EQ(d.value, &static_cast<IntegerProperty_Virtual_*>(copy.get())->value);
  EXPECT_EQ(d.name, "Speed");
  EXPECT_EQ(d.tool, speed.tool);
  EXPECT_EQ(static_cast<int>(d.type), 2);
  EXPECT_EQ(d.extra, 7);
  EXPECT_TRUE(d.flagA);
  EXPECT_EQ(d.text, "rpm");

  // The copy, the owner and a clone of the copy each keep their own value.
  ASSERT_TRUE(d.tool->fromString(d.value, "9"));
  EXPECT_EQ(gadget.speed, 3);
  // The clone is made after the copy was set to 9, so it must start with 9 and not with the
  // declared default of 3.
  std::unique_ptr<VirtualProperty> clone(copy->clone());
  ASSERT_NE(dynamic_cast<Gadget::Speed_Virtual_Property*>(clone.get()), nullptr);
  EXPECT_EQ(clone->toString(), "9");
  gadget.speed = 4;
  // By now the three values have parted: 11 in the clone, 9 in the copy and 4 in the gadget.
  // Storage shared between two of them would show in the checks that follow.
  ASSERT_TRUE(clone->fromString("11"));
  EXPECT_EQ(copy->toString(), "9");
  EXPECT_EQ(gadget.speed, 4);
}

TEST_F(PropertiesOwnerTest, SetterWithAnOwnerRunsTheHooksAroundTheStore) {
  Gadget gadget, observer;
  // The first argument only chooses who hears the hooks; the value is stored in the object the
  // setter is called on.
  gadget.setSpeed(&observer, 8);
  EXPECT_EQ(gadget.speed, 8);
  // The hooks ran on the observer, which saw its own speed (3) throughout.
  const std::vector<std::string> expected = {"changing Speed", "beforeSet 3", "afterSet 3",
                                             "changed Speed"};
  EXPECT_EQ(observer.journal, expected);
  EXPECT_TRUE(gadget.journal.empty());

  // With the gadget as its own listener the journal shows where the store happens: beforeSet still
  // sees the 8 from the call above and afterSet sees the 9.
  gadget.setSpeed(&gadget, 9);
  const std::vector<std::string> own = {"changing Speed", "beforeSet 8", "afterSet 9",
                                        "changed Speed"};
  EXPECT_EQ(gadget.journal, own);
}

TEST_F(PropertiesOwnerTest, SetterWithoutAnOwnerOnlyStores) {
  Gadget gadget;
  // Null is a valid argument here: the value is stored and no hook is called.
  gadget.setSpeed(nullptr, 12);
  EXPECT_EQ(gadget.speed, 12);
  EXPECT_TRUE(gadget.journal.empty());
}

TEST_F(PropertiesOwnerTest, NotifyAllCallsTheHookForEveryPropertyInOrder) {
  Gadget gadget;
  gadget.notifyAllChanging();
  gadget.notifyAllChanged();
  // The four "changing" entries come before the first "changed" one because each call walks the
  // whole list. beforeSet and afterSet are absent, as they belong to the setter.
  const std::vector<std::string> expected = {
      "changing Label", "changing Speed", "changing Enabled", "changing Built",
      "changed Label",  "changed Speed",  "changed Enabled",  "changed Built"};
  EXPECT_EQ(gadget.journal, expected);
}

TEST_F(PropertiesOwnerTest, AnExceptionFromAHookEndsTheNotificationLoop) {
  Gadget gadget;
  gadget.throwOn = "Speed";
  // Label is told, Speed throws, and the exception leaves the loop, so Enabled and Built hear
  // nothing. A caller that gets this exception has to reckon with an owner that was only partly
  // notified.
  EXPECT_THROW(gadget.notifyAllChanged(), std::runtime_error);
  const std::vector<std::string> expected = {"changed Label", "changed Speed"};
  EXPECT_EQ(gadget.journal, expected);
}

TEST_F(PropertiesOwnerTest, AnOwnerWithoutPropertiesListsNothingAndNotifiesNobody) {
  Plain plain;
  EXPECT_TRUE(propertiesOf(plain).empty());
  plain.notifyAllChanging();
  plain.notifyAllChanged();
  EXPECT_TRUE(plain.heard.empty());
}

/// A user property holding a string of its own.
class Note : public UserProperty {
 public:
  explicit Note(std::string name_) : name(std::move(name_)) {}
  // Fills in only these five fields. The others, the tool among them, stay as the caller passed
  // them, so the test below looks at name, owner and value alone.
  void getDescriptor(PropertyDescriptor& descriptor, PropertiesOwner* owner) override {
    descriptor.owner = owner;
    // Points at the member, so the descriptor must not be used after the note is gone.
    descriptor.value = &text;
    descriptor.name = name;
    descriptor.type = PropertyType::String;
    descriptor.isVirtual = true;
  }
  std::string name;
  std::string text;
};

class NoteList : public UserPropertyList {
 public:
  explicit NoteList(PropertiesOwner* owner_) : owner(owner_) {}
  // Supplies the owner that appears in the descriptors of the listed notes, which need not be the
  // object that holds the list.
  PropertiesOwner* getOwner() override { return owner; }
  PropertiesOwner* owner;
};

/// An owner whose properties all come from its user property list, which
/// names another object as their owner.
class Notebook : public Plain {
 public:
  explicit Notebook(PropertiesOwner* listOwner) : notes(listOwner) {
    // The order of the add calls is the order in which the notes are listed and notified.
    notes.add(new Note("First"));
    notes.add(new Note("Second"));
  }
  UserPropertyList* getUserProperties() override { return &notes; }
  NoteList notes;
};

TEST_F(PropertiesOwnerTest, UserPropertiesAreListedWithTheListsOwner) {
  Plain listOwner;
  Notebook notebook(&listOwner);
  const std::vector<PropertyDescriptor> list = propertiesOf(notebook);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "First");
  EXPECT_EQ(list[1].name, "Second");
  // The descriptors were asked of the notebook, yet they name the owner that the list returns.
  EXPECT_EQ(list[0].owner, &listOwner);
  EXPECT_EQ(list[1].value, &static_cast<Note*>(notebook.notes.getProperties()[1])->text);

  // The hooks run on the notebook itself, although the descriptors name listOwner.
  notebook.notifyAllChanged();
  const std::vector<std::string> expected = {"First", "Second"};
  EXPECT_EQ(notebook.heard, expected);
}

}  // namespace
