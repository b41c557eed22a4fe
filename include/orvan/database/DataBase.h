/// @file
/// The entity database: entities kept under positive 32-bit indices.
///
/// The core module owns one DataBase. A host stores its entities with `add`,
/// which hands out an index (reusing those of removed entities), finds them
/// again with `get` and takes them back with `remove`. The database owns what it
/// holds: `clear`, and the destructor, end every stored entity with
/// destroyEntity(0), spreading the work over the job pool in ranges of indices,
/// then free the table and start the indices again from 1.
///
/// Threads: add, get, remove and the provider's operations may be called from
/// any thread at once. `clear` must not overlap any other use of the database:
/// its destroyers read the table without a lock, on the pool's workers and on
/// the clearing thread. destroyEntity must not use the database.
#pragma once

#include <orvan/Export.h>
#include <orvan/database/Entity.h>
#include <orvan/database/IndexProvider.h>

#include <cstdint>

namespace Orvan {
namespace Core {

/// Entities under positive indices; owns what it holds.
class ORVAN_API DataBase {
 public:
  /// Empty: no index handed out, no table.
  DataBase();
  /// Clears the database, then destroys the provider.
  virtual ~DataBase();
  DataBase(const DataBase&) = delete;
  DataBase& operator=(const DataBase&) = delete;

  /// Ends every stored entity (destroyEntity(0)), frees the table, forgets the
  /// released indices and starts again from index 1. Each stored entity is
  /// ended exactly once, also when a job of the clear throws.
  void clear();

  /// Stores the entity under a new index, which it returns.
  std::int32_t add(Entity* entity) { return provider.add(entity); }
  /// The entity under `index`, or null.
  Entity* get(std::int32_t index) const { return provider.get(index); }
  /// Takes the entity out of the database and returns it (null if there was
  /// none); the caller owns it again and its index may be handed out anew.
  Entity* remove(std::int32_t index) { return provider.remove(index); }

  /// Hands out the indices and holds the table.
  IndexProvider<Entity*, 0> provider;
};

}  // namespace Core
}  // namespace Orvan
