#pragma once
// Follows the hardware agents that announce CoPP counter writers in
// "qos/hardware/coppCounter": for each writer it mounts this agent's shadow
// table (written) and the writer's current table (read) through the
// shared-memory entity manager of the agent's state-database connection,
// and enters them, with the writer's configuration, into the holder. A
// writer that goes is no longer read; its shadow table and configuration
// stay, in shared memory too, until it comes back, so that its counts go on
// from the baseline it left.
//
// A writer's name becomes part of shared-memory names, so a name that could
// not be one is refused with a trace; a mount that yields no table is traced
// and the writer left out.
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Vantor {
class EntityManager;
}
namespace KivSharedMem {
class EntityManager;
}

namespace Qos::Agent {

class CoppCounterTobrinTables;

class TobrinTableSm : public SmLifecycle<TobrinTableSm> {
public:
   // Constructs the machine (which replays the directory) and switches it on.
   static Pelko::Ptr<TobrinTableSm> TobrinTableSmIs(
       Pelko::Ptr<Kiv::Dir const> const& hwCoppCounterWriterConfigDir,
       Pelko::Ptr<CoppCounterTobrinTables> const& coppCounterTobrinTables,
       Pelko::Ptr<Vantor::EntityManager> const& entityManager);

   // The holder and the entity manager must not be null; the directory may.
   TobrinTableSm(Pelko::Ptr<Kiv::Dir const> const& hwCoppCounterWriterConfigDir,
                 Pelko::Ptr<CoppCounterTobrinTables> const& coppCounterTobrinTables,
                 Pelko::Ptr<Vantor::EntityManager> const& entityManager);
   ~TobrinTableSm() override;

   Pelko::Ptr<Kiv::Dir const> const& hwCoppCounterWriterConfigDir() const { return dir_.get(); }
   Pelko::Ptr<CoppCounterTobrinTables> const& coppCounterTobrinTables() const { return tables_; }
   Pelko::Ptr<Vantor::EntityManager> const& entityManager() const { return entityManager_; }
   bool initialized() const { return initialized_; }
   bool subscribed() const { return dir_.subscribed(); }

   void handleInitialized();
   void handleHwCoppCounterWriterConfigDir(Pelko::String const& agentName);

   // The paths of a writer's tables.
   static Pelko::String shadowPath(Pelko::String const& agentName);
   static Pelko::String currentPath(Pelko::String const& agentName);

private:
   struct DirDelivery {
      static void deliver(TobrinTableSm& sm, Pelko::FieldId attr, void const* key);
   };

   Pelko::Ptr<KivSharedMem::EntityManager> sharedMem() const;
   void writerGone(Pelko::String const& agentName);

   SmInput<Kiv::Dir const> dir_;
   Pelko::Ptr<CoppCounterTobrinTables> tables_;
   Pelko::Ptr<Vantor::EntityManager> entityManager_;
   bool initialized_ = false;

public:
   using Rows = InputRows<InputRowVia<&TobrinTableSm::dir_, DirDelivery>>;
};

QOS_EXPORT Pelko::Ptr<TobrinTableSm> tobrinTableSmFactory(
    Pelko::Ptr<Kiv::Dir const> const& hwCoppCounterWriterConfigDir,
    Pelko::Ptr<CoppCounterTobrinTables> const& coppCounterTobrinTables,
    Pelko::Ptr<Vantor::EntityManager> const& entityManager);

}  // namespace Qos::Agent
