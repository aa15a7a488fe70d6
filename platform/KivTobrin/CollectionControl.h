#pragma once
// The library's control of one table's collection: whether its writer has
// quiesced it, how it is mounted, and, once no one else refers to the table,
// the reference that keeps it for the mount layer. The mount layer holds
// the controls of the tables it mounted.
#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Tobrin/TobrinMapBase.h"

namespace KivTobrin {

class Entity;

class CollectionControl : public Pelko::Node {
public:
   CollectionControl(Tobrin::TobrinMapBase& map, Entity& entity) : map_(&map), entity_(&entity) {}
   ~CollectionControl() override;

   bool quiesced() const { return quiesced_; }
   void quiescedIs(bool q) { quiesced_ = q; }
   Tobrin::MountStatus mountStatus() const { return mountStatus_; }
   void mountStatusIs(Tobrin::MountStatus s) { mountStatus_ = s; }

   // The table, while it lives; null once it has gone.
   Entity* entity() const { return entity_; }
   Tobrin::TobrinMapBase* map() const { return map_; }
   // Keeps the table alive (null lets it go).
   void entityRefIs(Pelko::Ptr<Entity> const& e);
   Pelko::Ptr<Entity> const& entityRef() const { return entityRef_; }

   // From the table's destructor: it no longer exists.
   void entityGone() {
      entity_ = nullptr;
      map_ = nullptr;
   }

private:
   Tobrin::TobrinMapBase* map_;
   Entity* entity_;
   Pelko::Ptr<Entity> entityRef_;
   bool quiesced_ = false;
   Tobrin::MountStatus mountStatus_ = Tobrin::mountLocal_;
};

}  // namespace KivTobrin
