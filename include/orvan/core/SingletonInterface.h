// The abstract base of every process-wide object of the library.
#pragma once

#include <orvan/Export.h>

namespace Orvan {
namespace Core {

class ORVAN_API SingletonInterface {
 public:
  virtual ~SingletonInterface();
  /// Destroys this singleton through its class's destroyInstance.
  virtual void destroy();
};

}  // namespace Core
}  // namespace Orvan
