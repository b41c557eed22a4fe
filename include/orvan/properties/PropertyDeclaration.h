/// @file
/// Declaring the properties of an owner class.
///
/// Inside a class derived from PropertiesOwner (a Module, for instance), the
/// properties are declared between ORVAN_PROPERTIES_BEGIN() and
/// ORVAN_PROPERTIES_END(), one ORVAN_PROPERTY line each:
///
/// ```cpp
/// class Renderer : public Module, public Singleton<Renderer> {
///   ORVAN_PROPERTIES_BEGIN()
///   ORVAN_PROPERTY(String, OutputFolder, outputFolder, "out")
///   ORVAN_PROPERTY_EX(Integer, Quality, quality, 80,
///                     PropertyFixedValues().withFlagA())
///   ORVAN_PROPERTY_SETTER(Quality, quality)
///   ORVAN_PROPERTY(Date, LastRun, lastRun, Date::unset())
///   ORVAN_PROPERTIES_END()
///  public:
///   std::string getName() const override { return "Renderer"; }
///  private:
///   friend class Singleton<Renderer>;
///   Renderer() = default;
/// };
/// ```
///
/// ORVAN_PROPERTY(Kind, Name, field, initial) declares, for Kind one of String,
/// Integer, Boolean or Date:
/// - `field`, of the Kind's value type (std::string, std::int32_t, bool,
///   Date), initialised with `initial` (write an initial value that contains
///   commas in parentheses, as `Date(2024, 1, 31)`);
/// - `Name_Name_`, the property's name "Name";
/// - `Name_Virtual_Property`, derived from KindProperty_Virtual_, and
///   `Name_Tool_`, derived from KindProperty_Tool_ and Singleton<Name_Tool_>,
///   whose static `describe` fills the fields that every descriptor of the
///   property shares;
/// - `Name_Descriptor_(descriptor)`, which fills the descriptor of the field
///   of this object;
/// - the property's entry in getProperties, which lists the properties in
///   their order of declaration.
///
/// ORVAN_PROPERTY_EX takes the property's fixed descriptor values as a fifth
/// argument, a PropertyFixedValues (the default: extra 0, flagA and flagB
/// false, text empty). ORVAN_PROPERTY_SETTER(Name, field), after the property,
/// adds `setName(owner, value)`, which stores the value with the notifications
/// of setPropertyValue.
///
/// The BEGIN macro overrides getProperties; the listing holds the properties
/// declared in the class itself, not those of its bases. Every macro leaves the
/// class in a public section, and no two properties may share a line.
///
/// Threads: the macros add no lock and no state beyond the fields. The tools
/// that they declare are singletons without state: any thread may create and
/// use them. getProperties, the setters and the fields follow the owner's rules:
/// a value written on one thread and read on another needs the owner's own
/// guard, and the notifications run on the thread that calls the setter.
#pragma once

#include <orvan/Export.h>
#include <orvan/core/Singleton.h>
#include <orvan/properties/PropertiesOwner.h>
#include <orvan/properties/PropertyDescriptor.h>
#include <orvan/properties/PropertyTool.h>
#include <orvan/properties/PropertyType.h>
#include <orvan/properties/VirtualProperty.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Orvan {
namespace Core {

/// The fixed values that every descriptor of one property carries. The
/// library fills and copies them and never reads them.
struct ORVAN_API PropertyFixedValues {
  /// Becomes PropertyDescriptor::extra.
  std::int32_t extra = 0;
  /// Becomes PropertyDescriptor::flagA.
  bool flagA = false;
  /// Becomes PropertyDescriptor::flagB.
  bool flagB = false;
  /// Becomes PropertyDescriptor::text; a literal, kept by pointer.
  const char* text = "";

  /// A copy with `extra` set to `value`; chains, as the other three do.
  constexpr PropertyFixedValues withExtra(std::int32_t value) const {
    PropertyFixedValues copy = *this;
    copy.extra = value;
    return copy;
  }
  /// A copy with `flagA` set to `value`.
  constexpr PropertyFixedValues withFlagA(bool value = true) const {
    PropertyFixedValues copy = *this;
    copy.flagA = value;
    return copy;
  }
  /// A copy with `flagB` set to `value`.
  constexpr PropertyFixedValues withFlagB(bool value = true) const {
    PropertyFixedValues copy = *this;
    copy.flagB = value;
    return copy;
  }
  /// A copy with `text` set to `value`, which must outlive every descriptor.
  constexpr PropertyFixedValues withText(const char* value) const {
    PropertyFixedValues copy = *this;
    copy.text = value;
    return copy;
  }

  /// Copies the four values into `descriptor`.
  void applyTo(PropertyDescriptor& descriptor) const {
    descriptor.extra = extra;
    descriptor.flagA = flagA;
    descriptor.flagB = flagB;
    descriptor.text = text;
  }
};

namespace detail {

/// Tags a property's entry in getProperties with the source line of its
/// declaration; the listing visits the lines in order.
template <int Line>
struct PropertyLine {};

}  // namespace detail

}  // namespace Core
}  // namespace Orvan

/// Opens the property declarations of a class and overrides getProperties.
#define ORVAN_PROPERTIES_BEGIN()                                                                   \
 public:                                                                                           \
  static constexpr int orvanPropertiesBegin_ = __LINE__;                                           \
  void getProperties(std::vector<::Orvan::Core::PropertyDescriptor>& list) override {              \
    orvanAppendProperties_(                                                                        \
        list, std::make_integer_sequence<int, orvanPropertiesEnd_ - orvanPropertiesBegin_ - 1>()); \
  }                                                                                                \
                                                                                                   \
 private:                                                                                          \
  template <int... Offset>                                                                         \
  void orvanAppendProperties_(std::vector<::Orvan::Core::PropertyDescriptor>& list,                \
                              std::integer_sequence<int, Offset...>) {                             \
    static_cast<void>(list);                                                                       \
    (orvanAppendProperty_(                                                                         \
         ::Orvan::Core::detail::PropertyLine<orvanPropertiesBegin_ + 1 + Offset>(), list),         \
     ...);                                                                                         \
  }                                                                                                \
  /* The lines that declare no property. */                                                        \
  template <int Line>                                                                              \
  void orvanAppendProperty_(::Orvan::Core::detail::PropertyLine<Line>,                             \
                            std::vector<::Orvan::Core::PropertyDescriptor>&) {}                    \
                                                                                                   \
 public:

/// Closes the property declarations opened by ORVAN_PROPERTIES_BEGIN().
#define ORVAN_PROPERTIES_END() \
 public:                       \
  static constexpr int orvanPropertiesEnd_ = __LINE__;

/// Declares a property with the default fixed values.
#define ORVAN_PROPERTY(Kind, Name, field, initial) \
  ORVAN_PROPERTY_EX(Kind, Name, field, initial, ::Orvan::Core::PropertyFixedValues())

/// Declares a property whose descriptors carry the given PropertyFixedValues.
#define ORVAN_PROPERTY_EX(Kind, Name, field, initial, fixedValues)                                 \
 public:                                                                                           \
  static_assert(__LINE__ > orvanPropertiesBegin_,                                                  \
                "declare properties after ORVAN_PROPERTIES_BEGIN()");                              \
  class Name##_Virtual_Property : public ::Orvan::Core::Kind##Property_Virtual_ {                  \
   public:                                                                                         \
    using ::Orvan::Core::Kind##Property_Virtual_::Kind##Property_Virtual_;                         \
    Name##_Virtual_Property* clone() const override { return new Name##_Virtual_Property(*this); } \
    void getDescriptor(::Orvan::Core::PropertyDescriptor& descriptor,                              \
                       ::Orvan::Core::PropertiesOwner* owner) override {                           \
      Name##_Tool_::describe(descriptor);                                                          \
      descriptor.owner = owner;                                                                    \
      descriptor.value = &this->value;                                                             \
      descriptor.isVirtual = true;                                                                 \
    }                                                                                              \
  };                                                                                               \
  class Name##_Tool_ : public ::Orvan::Core::Kind##Property_Tool_,                                 \
                       public ::Orvan::Core::Singleton<Name##_Tool_> {                             \
   public:                                                                                         \
    ::Orvan::Core::VirtualProperty* createVirtualProperty(const void* value) const override {      \
      return new Name##_Virtual_Property(*static_cast<const ValueType*>(value));                   \
    }                                                                                              \
    /* Fills what every descriptor of the property shares; creates the tool */                     \
    /* on first use. */                                                                            \
    static void describe(::Orvan::Core::PropertyDescriptor& descriptor) {                          \
      descriptor.tool = getInstance();                                                             \
      descriptor.name = #Name;                                                                     \
      descriptor.type = ::Orvan::Core::PropertyType::Kind;                                         \
      ::Orvan::Core::PropertyFixedValues(fixedValues).applyTo(descriptor);                         \
    }                                                                                              \
                                                                                                   \
   private:                                                                                        \
    friend class ::Orvan::Core::Singleton<Name##_Tool_>;                                           \
    Name##_Tool_() = default;                                                                      \
    ~Name##_Tool_() override = default;                                                            \
  };                                                                                               \
  [[maybe_unused]] static constexpr const char* Name##_Name_ = #Name;                              \
  ::Orvan::Core::Kind##Property_Tool_::ValueType field = initial;                                  \
  void Name##_Descriptor_(::Orvan::Core::PropertyDescriptor& descriptor) {                         \
    Name##_Tool_::describe(descriptor);                                                            \
    descriptor.owner = this;                                                                       \
    descriptor.value = &field;                                                                     \
    descriptor.isVirtual = false;                                                                  \
  }                                                                                                \
                                                                                                   \
 private:                                                                                          \
  void orvanAppendProperty_(::Orvan::Core::detail::PropertyLine<__LINE__>,                         \
                            std::vector<::Orvan::Core::PropertyDescriptor>& list) {                \
    list.emplace_back();                                                                           \
    Name##_Descriptor_(list.back());                                                               \
  }                                                                                                \
                                                                                                   \
 public:

/// Adds `setName(owner, value)` to a property declared before it: with an
/// owner, onPropertyChanging and beforeSet, the store, afterSet and
/// onPropertyChanged; with null, the store alone.
#define ORVAN_PROPERTY_SETTER(Name, field)                                               \
 public:                                                                                 \
  void set##Name(::Orvan::Core::PropertiesOwner* owner, Name##_Tool_::ValueType value) { \
    ::Orvan::Core::setPropertyValue(owner, Name##_Name_, field, std::move(value));       \
  }
