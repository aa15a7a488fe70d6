// The agent's start-up: the trace file, the mounts and the local entities.
#include <cstdlib>

#include "Qos/Agent/Agent.h"
#include "model/Qos/MountTable.h"
#include "platform/Pelko/Assert.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"
#include "platform/Vantor/Mount.h"
#include "platform/Vantor/MountGroup.h"
#include "platform/Zephlog/Zephlog.h"

namespace Qos::Agent {

Pelko::String traceFileName(Pelko::String const& agentName) {
   // Set counts, also when empty: the file then goes where the variable says.
   return agentName + (std::getenv("ZEPHLOGDIR") ? "" : "-%d") + ".zl";
}

void Agent::doInit() {
   Zephlog::SizeSpec sizes;
   sizes.fill(32);
   Zephlog::initialize(traceFileName(name()), sizes, nullptr, 0, 24, Zephlog::MultiThreading(0),
                       true, 512);
   TRACE_AT(Trace::facility("QosAgent"), 8, "Agent::doInit");

   PELKO_ASSERT(entityManager());
   auto const group = entityManager()->getMountGroup(this);
   for (auto const& row : Qos::mountTable()) {
      Vantor::Mount mount(Qos::mountPath(row.path, rootPath(), cellId()), row.type);
      mount.handleFlags(row.mode);
      group->doMount(mount);
   }
   for (auto const& local : Qos::localEntityTable())
      createLocalEntity(local.name, local.type, local.path);
   localEntitiesCreatedIs(true);
   group->doClose(false, "", 0);
}

}  // namespace Qos::Agent
