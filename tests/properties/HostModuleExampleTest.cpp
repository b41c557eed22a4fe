// How a host application declares a module of its own with properties, and
// works with them without knowing the module's class: as text, as bytes and
// as detached copies.
#include <orvan/IO/MemoryStream.h>
#include <orvan/core/Module.h>
#include <orvan/core/Singleton.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/properties/PropertyDeclaration.h>
#include <orvan/template/Serializer.h>
#include <orvan/types/Date.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;

/// The host's module: a photo catalogue with three settings.
class PhotoCatalog : public Module, public Singleton<PhotoCatalog> {
 public:
  ORVAN_PROPERTIES_BEGIN()
  ORVAN_PROPERTY(String, LibraryFolder, libraryFolder, "Pictures")
  ORVAN_PROPERTY_EX(Integer, ThumbnailSize, thumbnailSize, 256, PropertyFixedValues().withFlagA())
  ORVAN_PROPERTY(Date, LastImport, lastImport, Date::unset())
  ORVAN_PROPERTIES_END()

  std::string getName() const override { return "PhotoCatalog"; }

 private:
  friend class Singleton<PhotoCatalog>;
  PhotoCatalog() = default;
};

class HostModuleExampleTest : public ::testing::Test {
 protected:
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }

  /// Any module's properties, by name, as the host's settings dialog sees them.
  static std::map<std::string, std::string> asText(Module& module) {
    std::vector<PropertyDescriptor> properties;
    module.getProperties(properties);
    std::map<std::string, std::string> text;
    for (const PropertyDescriptor& p : properties) text[p.name] = p.tool->toString(p.value);
    return text;
  }
};

TEST_F(HostModuleExampleTest, PropertiesRoundTripThroughText) {
  PhotoCatalog* catalog = Singleton<PhotoCatalog>::getInstance();
  EXPECT_EQ(catalog->getTypeName(), "PhotoCatalog");

  const std::map<std::string, std::string> defaults = {
      {"LibraryFolder", "\"Pictures\""}, {"ThumbnailSize", "256"}, {"LastImport", ""}};
  EXPECT_EQ(asText(*catalog), defaults);

  // Set every property from text, as a settings file would.
  const std::map<std::string, std::string> settings = {
      {"LibraryFolder", R"("D:\\Photos \"2024\"")"},
      {"ThumbnailSize", "512"},
      {"LastImport", "2024-03-15"}};
  std::vector<PropertyDescriptor> properties;
  catalog->getProperties(properties);
  for (const PropertyDescriptor& p : properties)
    EXPECT_TRUE(p.tool->fromString(p.value, settings.at(p.name))) << p.name;

  EXPECT_EQ(catalog->libraryFolder, R"(D:\Photos "2024")");
  EXPECT_EQ(catalog->thumbnailSize, 512);
  EXPECT_EQ(catalog->lastImport.toString(), "2024-03-15");
  EXPECT_EQ(asText(*catalog), settings);

  // Text that does not parse is refused and changes nothing.
  EXPECT_FALSE(properties[1].tool->fromString(properties[1].value, "large"));
  EXPECT_EQ(catalog->thumbnailSize, 512);
}

TEST_F(HostModuleExampleTest, PropertiesRoundTripThroughASerializer) {
  PhotoCatalog* catalog = Singleton<PhotoCatalog>::getInstance();
  catalog->libraryFolder = "/home/ann/photos";
  catalog->thumbnailSize = 128;
  catalog->lastImport = Date(2023, 12, 1);
  const std::map<std::string, std::string> saved = asText(*catalog);

  std::vector<PropertyDescriptor> properties;
  catalog->getProperties(properties);
  MemoryStream stream;
  Serializer serializer(&stream);
  for (const PropertyDescriptor& p : properties) p.tool->writeValue(p.value, serializer);

  catalog->libraryFolder.clear();
  catalog->thumbnailSize = 0;
  catalog->lastImport = Date::unset();
  for (const PropertyDescriptor& p : properties) p.tool->readValue(p.value, serializer);
  // Values read this way arrive without notification; tell the module.
  catalog->notifyAllChanged();

  EXPECT_EQ(asText(*catalog), saved);
  EXPECT_TRUE(stream.eof());
}

TEST_F(HostModuleExampleTest, DetachedCopiesKeepTheirValues) {
  PhotoCatalog* catalog = Singleton<PhotoCatalog>::getInstance();
  catalog->lastImport = Date(2022, 7, 4);

  // Snapshot every property, then change the module.
  std::vector<PropertyDescriptor> properties;
  catalog->getProperties(properties);
  std::vector<std::unique_ptr<VirtualProperty>> snapshot;
  for (const PropertyDescriptor& p : properties)
    snapshot.emplace_back(p.tool->createVirtualProperty(p.value));
  const std::map<std::string, std::string> before = asText(*catalog);
  catalog->libraryFolder = "elsewhere";
  catalog->thumbnailSize = 64;
  catalog->lastImport = Date(2030, 1, 1);

  // The snapshot, and a clone of it, still hold the old values.
  std::vector<std::unique_ptr<VirtualProperty>> copies;
  for (const auto& p : snapshot) copies.emplace_back(p->clone());
  for (std::size_t i = 0; i < properties.size(); ++i) {
    EXPECT_EQ(snapshot[i]->toString(), before.at(properties[i].name));
    EXPECT_EQ(copies[i]->toString(), before.at(properties[i].name));

    PropertyDescriptor detached;
    copies[i]->getDescriptor(detached, catalog);
    EXPECT_TRUE(detached.isVirtual);
    EXPECT_EQ(detached.name, properties[i].name);
    EXPECT_EQ(detached.flagA, properties[i].flagA);
    EXPECT_NE(detached.value, properties[i].value);
  }

  // Restore the module from the snapshot.
  for (std::size_t i = 0; i < properties.size(); ++i)
    EXPECT_TRUE(properties[i].tool->fromString(properties[i].value, snapshot[i]->toString()));
  EXPECT_EQ(asText(*catalog), before);
}

}  // namespace
