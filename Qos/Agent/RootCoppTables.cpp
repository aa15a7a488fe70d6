// The root's CoPP counter-table holder and its shared-memory table machine.
#include "Qos/Agent/Root.h"

#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "Qos/Counters/TobrinTableSm.h"
#include "platform/Kiv/Dir.h"
#include "platform/Vantor/EntityManager.h"

namespace Qos::Agent {

Pelko::Ptr<CoppCounterTobrinTables> const& Root::coppCounterTobrinTablesIs() {
   // The holder is made from no inputs, so whichever one exists will do.
   coppCounterTobrinTables_.is(keepAny,
                               [] { return CoppCounterTobrinTables::CoppCounterTobrinTablesIs(); });
   return coppCounterTobrinTables_.get();
}

Pelko::Ptr<TobrinTableSm> const& Root::tobrinTableSmIs(
    Pelko::Ptr<Vantor::EntityManager> const& entityManager) {
   tobrinTableSm_.is([&](TobrinTableSm const& sm) { return sm.entityManager() == entityManager; },
                     [&] {
                        // Makes the holder on demand, but only when a new machine is needed. The
                        // counter poller merely takes what the holder's slot contains when it is
                        // made, so this call or coppCounterTobrinTablesIs must come before
                        // counterPollSmIs for the poller to get the tables.
                        return TobrinTableSm::TobrinTableSmIs(in_.hwCoppCounterWriterConfigDir,
                                                              coppCounterTobrinTablesIs(),
                                                              entityManager);
                     });
   return tobrinTableSm_.get();
}

Pelko::Ptr<CoppCounterTobrinTables> Root::coppCounterTobrinTablesDel() {
   return coppCounterTobrinTables_.del();
}

Pelko::Ptr<TobrinTableSm> Root::tobrinTableSmDel() {
   // Leaves the table holder in its own slot; only coppCounterTobrinTablesDel takes that out.
   return tobrinTableSm_.del();
}

}  // namespace Qos::Agent
