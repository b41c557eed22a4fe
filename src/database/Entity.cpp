#include <orvan/database/Entity.h>

namespace Orvan {
namespace Core {

Entity::Entity() {}

Entity::~Entity() {}

void Entity::destroyEntity(int) { delete this; }

}  // namespace Core
}  // namespace Orvan
