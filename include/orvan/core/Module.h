/// @file
/// Module: one of the large building blocks of an application, a property
/// owner with a module name.
///
/// A module class derives from Module and from Singleton of itself, gives its
/// name through getName and declares its properties with the macros of
/// `<orvan/properties/PropertyDeclaration.h>`. Its type name is its module name.
/// The reserved operations keep their place in the class, do nothing, answer
/// null or an empty list, and the library never calls them.
///
/// Threads: Module keeps no state and takes no lock, so its own operations may
/// be called from any thread; what a module's getName, properties and hooks
/// allow is the deriving class's to say. Its instance comes from Singleton,
/// whose getInstance any thread may call.
#pragma once

#include <orvan/Export.h>
#include <orvan/properties/PropertiesOwner.h>

#include <string>
#include <vector>

namespace Orvan {
namespace Core {

/// The base of a host's modules and of the core module: a properties owner
/// whose type name is its module name.
class ORVAN_API Module : public PropertiesOwner {
 public:
  ~Module() override;

  /// The module name, getName().
  std::string getTypeName() const override;

  /// Reserved query: answers null.
  virtual void* moduleQuery();

  /// The module name.
  virtual std::string getName() const = 0;

  /// Reserved hooks: do nothing.
  ///@{
  virtual void moduleHook1();
  virtual void moduleHook2();
  virtual void moduleHook3();
  virtual void moduleHook4();
  virtual void moduleHook5();
  ///@}

  /// Reserved list query: answers an empty list.
  virtual std::vector<Module*> moduleList();
};

}  // namespace Core
}  // namespace Orvan
