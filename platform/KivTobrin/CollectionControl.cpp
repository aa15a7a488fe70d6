#include "platform/KivTobrin/CollectionControl.h"

#include <utility>

#include "platform/KivTobrin/Entity.h"

namespace KivTobrin {

// The table learns first that its control is gone; releasing it may then
// end the table.
CollectionControl::~CollectionControl() {
   if (auto* e = std::exchange(entity_, nullptr)) e->collectionControlGone();
   map_ = nullptr;
   entityRef_.reset();
}

void CollectionControl::entityRefIs(Pelko::Ptr<Entity> const& e) {
   entityRef_ = e;
}

}  // namespace KivTobrin
