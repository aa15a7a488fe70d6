#pragma once
// The control-plane counters that the hardware agents keep in shared-memory
// tables, as the fold-in and the clears of map type 0 use them: per writing
// agent a current table and this agent's baseline table. The poller holds
// none until the shared-memory tables provide one.
#include "model/Qos/Enums.h"
#include "model/Qos/PolicyMapKeys.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

struct ClassSums;

class CoppCounterFold : public Pelko::Node {
public:
   // Adds to `sums` what each writer's record of the class has grown over
   // that writer's baseline record, and makes the baseline record a copy of
   // the current one.
   virtual void foldClass(Pelko::String const& pmapName, Qos::MapType type,
                          Qos::Direction direction, Qos::CounterKey const& key,
                          ClassSums& sums) = 0;
   // One fold over the classes runs between these two (they nest): each
   // writer's table is checked for having been cut short by its writer
   // once, where the fold begins, rather than at every record it reads.
   virtual void foldBegins() = 0;
   virtual void foldEnds() = 0;
   // A clear of one policy-map: each writer's baseline records of that
   // policy-map's classes become copies of its current records.
   virtual void baselinesToCurrent(Pelko::String const& pmapName) = 0;
};

}  // namespace Qos::Agent
