/// @file
/// Base class of the objects that the entity database keeps.
///
/// A host derives its data-model objects from Entity and stores them in the
/// core module's DataBase, which hands out their indices. The database owns what
/// it holds: clearing it ends every stored entity through destroyEntity.
///
/// Threads: the database calls destroyEntity on the job pool's workers and on
/// the clearing thread at once, each entity exactly once, so an override must
/// be safe beside the destroyers of other entities and must not use the
/// database. Otherwise an entity follows its host class's rules: Entity itself
/// keeps no state.
#pragma once

#include <orvan/Export.h>

namespace Orvan {
namespace Core {

/// The base of a host's data-model objects that the database stores.
class ORVAN_API Entity {
 public:
  /// Stored nowhere yet.
  Entity();
  /// Does not remove the entity from a database: take it out first.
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
