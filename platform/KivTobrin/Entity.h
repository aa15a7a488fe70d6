#pragma once
// Base of the table entities: an entity whose records live in a map over a
// shared-memory table (platform/Tobrin/TobrinMap.h). The mount layer
// reaches the map and the collection control through it.
#include <string>

#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Tobrin/TobrinMapBase.h"

namespace KivTobrin {

class CollectionControl;

class Entity : public Kiv::Entity {
public:
   explicit Entity(std::string name) : Kiv::Entity(std::move(name)) {}

   virtual Tobrin::TobrinMapBase& tobrinMap() = 0;
   // The control made with the table, also after the table let go of it;
   // null once it has gone.
   virtual CollectionControl* madeControl() const = 0;
   // From the control's destructor.
   virtual void collectionControlGone() = 0;
};

// The library's callbacks into a table entity, as its map makes them.
template <class Key, class E>
Tobrin::Notify makeNotify(E* entity, void (E::*keyChanged)(Key const&), void (E::*mountStatus)(),
                          void (E::*quiesced)(bool)) {
   return {[entity, keyChanged](Pelko::U64 k) { (entity->*keyChanged)(Key(k)); },
           [entity, mountStatus] { (entity->*mountStatus)(); },
           [entity, quiesced](bool q) { (entity->*quiesced)(q); }};
}

}  // namespace KivTobrin
