/// @file
/// The abstract base of every process-wide object of the library.
///
/// Threads: `destroy` follows the rules of the class's destroyInstance (see
/// Singleton): any thread, while no other thread uses the instance.
#pragma once

#include <orvan/Export.h>

namespace Orvan {
namespace Core {

/// What the SingletonManager knows of a singleton: how to destroy it.
class ORVAN_API SingletonInterface {
 public:
  /// Runs the derived destructors.
  virtual ~SingletonInterface();
  /// Destroys this singleton through its class's destroyInstance.
  virtual void destroy();
};

}  // namespace Core
}  // namespace Orvan
