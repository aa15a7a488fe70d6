#pragma once
// The platform's agent base: what every agent has (name, state-database
// client, task scheduler, cell identifier, root path), its start-up hooks
// and the creation of agent-local entities. The driver (host or test) sets
// the client, scheduler, cell and root path before it calls doInit.
#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/Runa/TaskScheduler.h"
#include "platform/Vantor/EntityManager.h"
#include "platform/Vantor/Mounter.h"

namespace AgentBase {

class CAgent : public Pelko::Node, public Vantor::Mounter {
public:
   explicit CAgent(Pelko::String name) : name_(std::move(name)) {}
   ~CAgent() override;

   Pelko::String const& name() const { return name_; }

   Pelko::Ptr<Vantor::EntityManager> const& entityManager() const { return entityManager_; }
   void entityManagerIs(Pelko::Ptr<Vantor::EntityManager> const& entityManager);

   // Owned by the driver, which keeps it alive longer than the agent.
   Runa::TaskScheduler* taskScheduler() const { return taskScheduler_; }
   void taskSchedulerIs(Runa::TaskScheduler* scheduler) { taskScheduler_ = scheduler; }

   Pelko::U16 cellId() const { return cellId_; }
   void cellIdIs(Pelko::U16 cellId) { cellId_ = cellId; }

   // The state-database path under which this agent's own entities live.
   Pelko::String const& rootPath() const { return rootPath_; }
   void rootPathIs(Pelko::String rootPath) { rootPath_ = std::move(rootPath); }

   // Start-up hook, called once by the driver after construction.
   virtual void doInit() {}
   // Called when a mount group this agent opened has been served.
   void doMountsComplete(Vantor::MountStatus, Pelko::Ptr<Vantor::EntityManager> const&) override {}

   // Creates the entity of type typeName, named name, at path in the
   // agent's state database and returns it; an entity of that type already
   // at path is returned as it is. Null when the type is not registered or
   // path holds an entity of another type. Throws
   // Pelko::NullPointerException when no entity manager is set.
   Pelko::Ptr<Kiv::Entity> createLocalEntity(Pelko::String const& name,
                                             Pelko::String const& typeName,
                                             Pelko::String const& path);
   bool localEntitiesCreated() const { return localEntitiesCreated_; }
   void localEntitiesCreatedIs(bool created) { localEntitiesCreated_ = created; }

private:
   Pelko::String name_;
   Pelko::Ptr<Vantor::EntityManager> entityManager_;
   Runa::TaskScheduler* taskScheduler_ = nullptr;
   Pelko::U16 cellId_ = 0;
   Pelko::String rootPath_;
   bool localEntitiesCreated_ = false;
};

}  // namespace AgentBase
