#pragma once
// A set of mounts that a mounter requests together. The mounter adds its
// mounts and closes the group; the platform (host or test) then serves it
// with complete(status), which calls the mounter's doMountsComplete. The
// group records its mounts in request order so that drivers and tests can
// read what was asked for.
#include <optional>
#include <vector>

#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/String.h"
#include "platform/Vantor/Mount.h"
#include "platform/Vantor/MountStatus.h"

namespace Vantor {

class EntityManager;
class Mounter;

class MountGroup : public Pelko::Node {
public:
   // The arguments doClose was called with.
   struct CloseRequest {
      bool blocking = false;
      Pelko::String label;
      Pelko::Duration timeout = 0;
   };

   EntityManager* entityManager() const { return entityManager_; }
   // Null once the mounter has gone.
   Mounter* mounter() const { return mounter_; }

   std::vector<Mount> const& mounts() const { return mounts_; }
   // Throws Pelko::Exception once the group is closed.
   void doMount(Mount const& mount);

   // Ends the request; throws Pelko::Exception when already closed.
   void doClose(bool blocking, Pelko::String const& label, Pelko::Duration timeout);
   bool closed() const { return closeRequest_.has_value(); }
   std::optional<CloseRequest> const& closeRequest() const { return closeRequest_; }

   // Serves the closed group: on success every mounted path that holds no
   // entity gets a new one of the mount's type (when that type is
   // registered), then the mounter learns the status. A group is served
   // once; serving an open or served group throws Pelko::Exception.
   void complete(MountStatus status);
   bool completed() const { return status_.has_value(); }
   std::optional<MountStatus> const& status() const { return status_; }

private:
   friend class EntityManager;
   MountGroup(EntityManager* entityManager, Mounter* mounter)
       : entityManager_(entityManager), mounter_(mounter) {}
   void entityManagerGone() { entityManager_ = nullptr; }
   void mounterGone() { mounter_ = nullptr; }

   EntityManager* entityManager_;
   Mounter* mounter_;
   std::vector<Mount> mounts_;
   std::optional<CloseRequest> closeRequest_;
   std::optional<MountStatus> status_;
};

}  // namespace Vantor
