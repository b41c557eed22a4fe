// Base class of the objects that the entity database keeps.
//
// A host derives its data-model objects from Entity and stores them in the
// core module's DataBase, which hands out their indices. The database owns what
// it holds: clearing it ends every stored entity through destroyEntity, on the
// job pool's workers and on the clearing thread at once.
#pragma once

#include <orvan/Export.h>

namespace Orvan {
namespace Core {

class ORVAN_API Entity {
 public:
  Entity();
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  /// Ends the entity. The database calls it with 0 for each entity it holds
  /// when it is cleared or destroyed; other values are the host's own. By
  /// default it deletes the entity; an override that keeps the memory (a pool
  /// of the host's, say) must not touch the database, which may be running
  /// other destroyers on other threads.
  virtual void destroyEntity(int reason);
};

}  // namespace Core
}  // namespace Orvan
