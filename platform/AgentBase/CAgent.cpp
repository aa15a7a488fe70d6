/*
 * Holds an agent's entity manager, tells the one being left that this mounter is gone, and creates
 * local entities through the current one.
 */
#include "platform/AgentBase/CAgent.h"

#include "platform/Pelko/Exception.h"

namespace AgentBase {

CAgent::~CAgent() {
   // The agent's own reference is released only after this body, so the manager is still alive for
   // the call.
   if (entityManager_) entityManager_->mounterGone(this);
}

void CAgent::entityManagerIs(Pelko::Ptr<Vantor::EntityManager> const& entityManager) {
   // Groups opened on the old client must not call back into this agent.
   if (entityManager_ && entityManager_ != entityManager) entityManager_->mounterGone(this);
   entityManager_ = entityManager;
}

Pelko::Ptr<Kiv::Entity> CAgent::createLocalEntity(Pelko::String const& name,
                                                  Pelko::String const& typeName,
                                                  Pelko::String const& path) {
   if (!entityManager_) {
      throw Pelko::NullPointerException("AgentBase::CAgent::createLocalEntity: no entity manager");
   }
   // The argument order changes here: path, type name, then name.
   return entityManager_->createEntity(path, typeName, name);
}

}  // namespace AgentBase
