#pragma once
// What a mount group calls back once it has been served. Agents implement
// it through their agent base; the group keeps a plain pointer, which the
// entity manager clears when the mounter goes (mounterGone).
#include "platform/Pelko/Ptr.h"
#include "platform/Vantor/MountStatus.h"

namespace Vantor {

class EntityManager;

class Mounter {
public:
   virtual ~Mounter() = default;
   virtual void doMountsComplete(MountStatus status,
                                 Pelko::Ptr<EntityManager> const& entityManager) = 0;
};

}  // namespace Vantor
