#pragma once
// The cooperative task that applies interface-policing requests. It queues
// every request record that appears in the request set at the back of its
// backlog (asking the scheduler for a run when the backlog stops being
// empty), and in each run takes records from the front one at a time: out
// of the backlog, applied by the processor of its kind, answered in the
// response set, until the scheduler asks it to yield. The scheduler runs
// it again while records wait. A processor that throws is traced and its
// record answered all the same.
//
// The processors, which write the policing status and the reverse maps
// from the current configuration, are collaborators of its private half.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

#include "Qos/Policing/RequestBacklog.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Runa/TaskCodefBase.h"
#include "platform/Trace/Facility.h"

namespace Qos::Agent {

class PolicingOwner;
class PolicingStatusWriters;

class QosInterfacePolicingCodefSm
    : public SmLifecycle<QosInterfacePolicingCodefSm, Runa::TaskCodefBase> {
public:
   using Record = InterfacePolicing::CodefRequestPtr;

   // What it works on; a task made with equal inputs (entities by
   // identity) is kept, one made with others replaced.
   struct Inputs {
      Pelko::Ptr<InterfacePolicing::IntfPolicingCodefConfig const> codefConfig;
      Pelko::Ptr<InterfacePolicing::IntfPolicingCodefStatus> codefStatus;
      Pelko::Ptr<Qos::QosPolicingMap> policerMap;
      Pelko::Ptr<Qos::PolicingConfig const> policingConfig;
      Pelko::Ptr<Qos::PolicingStatus> policingStatus;
      Pelko::Ptr<Lag::Input::Config const> lagInputConfig;
      bool aggregateLag = false;
      // Who knows the LAG input's ports by LAG (the configuration state
      // machine keeps an index); without one the LAG input is walked.
      PolicingOwner* owner = nullptr;
      friend bool operator==(Inputs const&, Inputs const&) = default;
   };

   // Constructs the task (it queues every request present) and switches it
   // on.
   static Pelko::Ptr<QosInterfacePolicingCodefSm> QosInterfacePolicingCodefSmIs(
       Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
       Pelko::String const& taskName, Inputs const& inputs);

   QosInterfacePolicingCodefSm(Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler,
                               Runa::TaskPriority taskPriority, Pelko::String const& taskName,
                               Inputs const& inputs);
   // Queued records are dropped unanswered; the scheduler forgets the task.
   ~QosInterfacePolicingCodefSm() override;

   Inputs const& inputs() const { return in_; }
   // The owner lets the task go.
   void ownerClear() { in_.owner = nullptr; }

   // Intake of one record: queued (the scheduler asked for a run when the
   // backlog was empty) while it is in the request set and not waiting
   // already; its response removed once the request is withdrawn.
   void handleBacklogEnqueue(Record const& record);
   // Start-up: every response removed, the reverse maps settled on the
   // status, every request queued.
   void handleInitialized();

   // One run: records from the front until the scheduler asks to yield (at
   // least one); how many were handled. The budget is not used.
   unsigned processBacklog(Pelko::Duration budget) override;
   // The processor of the record's kind.
   void processBacklogHelper(Record const& record);

   Pelko::U32 backlogSize() const override { return static_cast<Pelko::U32>(backlog_.size()); }
   Record backlogFront() const { return backlog_.front(); }
   Record backlogBack() const { return backlog_.back(); }
   void backlogEnq(Record const& record) { backlog_.enq(record); }
   Record backlogDeq() { return backlog_.deq(); }
   void backlogDelAll() { backlog_.delAll(); }
   std::vector<std::size_t> backlogChunkSizes() const { return backlog_.chunkSizes(); }

   // Switching on again queues the requests made while it was off and
   // drops the responses of requests withdrawn meanwhile.
   void onNotificationActive(bool on);

   // The trace facility ("InterfacePolicingCodef").
   static Trace::Facility& tracer();

   struct RequestHooks {
      QosInterfacePolicingCodefSm& sm;
      void onRequest(Record const& record) { sm.handleBacklogEnqueue(record); }
   };

private:
   Inputs in_;
   // The followed one of the inputs.
   SmInput<InterfacePolicing::IntfPolicingCodefConfig const> codefConfig_;
   RequestBacklog backlog_;
   std::unique_ptr<PolicingStatusWriters> writers_;

public:
   using Rows = InputRows<InputRow<&QosInterfacePolicingCodefSm::codefConfig_, RequestHooks>>;
};

// "QosInterfacePolicingCodefSm::", the head of the task's trace lines.
std::ostream& operator<<(std::ostream& os, QosInterfacePolicingCodefSm const* task);

QOS_EXPORT Pelko::Ptr<QosInterfacePolicingCodefSm> qosInterfacePolicingCodefSmFactory(
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
    Pelko::String const& taskName, QosInterfacePolicingCodefSm::Inputs const& inputs);

}  // namespace Qos::Agent
