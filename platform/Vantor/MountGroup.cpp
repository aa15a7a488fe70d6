/*
 * Takes a mount group through its life: mounts are added, the group is closed once, then it is
 * completed once. A step out of this order throws before it changes anything. On success,
 * completing first makes sure of the mounted entities and then calls the mounter, which can
 * therefore look them up at once.
 */
#include "platform/Vantor/MountGroup.h"

#include "platform/Pelko/Exception.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Vantor/EntityManager.h"
#include "platform/Vantor/Mounter.h"

namespace Vantor {

void MountGroup::doMount(Mount const& mount) {
   if (closed()) throw Pelko::Exception("Vantor::MountGroup::doMount: the group is closed");
   mounts_.push_back(mount);
   if (entityManager_) {
      entityManager_->record("doMount " + mount.path() + " " + mount.typeName() + " " +
                             mount.flags());
   }
}

void MountGroup::doClose(bool blocking, Pelko::String const& label, Pelko::Duration timeout) {
   if (closed()) throw Pelko::Exception("Vantor::MountGroup::doClose: the group is closed");
   closeRequest_ = CloseRequest{blocking, label, timeout};
   if (entityManager_) entityManager_->record("doClose");
}

void MountGroup::complete(MountStatus status) {
   if (!closed()) throw Pelko::Exception("Vantor::MountGroup::complete: the group is not closed");
   if (completed()) throw Pelko::Exception("Vantor::MountGroup::complete: the group was served");
   if (!entityManager_) {
      throw Pelko::Exception("Vantor::MountGroup::complete: the entity manager is gone");
   }
   // The mounter may drop its last reference to the group or open new ones.
   Pelko::Ptr<MountGroup> const self(this);
   // Keeps the manager alive through the loop and the callback, even if the mounter lets go of it.
   Pelko::Ptr<EntityManager> const entityManager(entityManager_);
   status_ = status;
   if (status == mountSuccess_) {
      // Uses findOrCreate, not createEntity, so that calls() lists only what clients asked for.
      for (auto const& m : mounts_) entityManager->findOrCreate(m.path(), m.typeName(), {});
   }
   if (mounter_) mounter_->doMountsComplete(status, entityManager);
}

}  // namespace Vantor
