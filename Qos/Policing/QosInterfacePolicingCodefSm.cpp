// The interface-policing request task: intake, the run, the dispatch to the
// processors, start-up and tear-down.
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"

#include <exception>
#include <ostream>
#include <string>
#include <utility>

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/PolicingReverseMaps.h"
#include "Qos/Policing/PolicingStatusWriters.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Trace::Facility& QosInterfacePolicingCodefSm::tracer() {
   // The lookup by name happens once, at the first call; later calls reuse the reference.
   static Trace::Facility& f = Trace::facility("InterfacePolicingCodef");
   return f;
}

// The pointer is not read, so the head prints the same for a null task.
std::ostream& operator<<(std::ostream& os, QosInterfacePolicingCodefSm const*) {
   return os << "QosInterfacePolicingCodefSm::";
}

Pelko::Ptr<QosInterfacePolicingCodefSm> QosInterfacePolicingCodefSm::QosInterfacePolicingCodefSmIs(
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
    Pelko::String const& taskName, Inputs const& inputs) {
   return switchedOn(taskScheduler, taskPriority, taskName, inputs);
}

Pelko::Ptr<QosInterfacePolicingCodefSm> qosInterfacePolicingCodefSmFactory(
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
    Pelko::String const& taskName, QosInterfacePolicingCodefSm::Inputs const& inputs) {
   return QosInterfacePolicingCodefSm::QosInterfacePolicingCodefSmIs(taskScheduler, taskPriority,
                                                                     taskName, inputs);
}

// writers_ is declared last, so in_, codefConfig_ and backlog_ exist when the writers receive the
// task. Start-up runs in the body because handleInitialized already fills the backlog.
QosInterfacePolicingCodefSm::QosInterfacePolicingCodefSm(
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
    Pelko::String const& taskName, Inputs const& inputs)
    : SmLifecycle(taskScheduler, taskPriority, taskName),
      in_(inputs),
      codefConfig_(inputs.codefConfig),
      writers_(std::make_unique<PolicingStatusWriters>(*this)) {
   startUp([&] { handleInitialized(); });
}

QosInterfacePolicingCodefSm::~QosInterfacePolicingCodefSm() {
   tearDown([&] { backlog_.delAll(); });
}

void QosInterfacePolicingCodefSm::handleBacklogEnqueue(Record const& record) {
   TRACE_AT(tracer(), 3, "QosInterfacePolicingCodefSm::handleBacklogEnqueue{}",
            codefRequestBaseStr(*record));
   // Arriving and withdrawn requests are both handled here; whether the request set still holds
   // the record tells them apart. A withdrawn one only loses its response.
   if (!codefConfig_ || !codefConfig_->request(record)) {
      if (in_.codefStatus) in_.codefStatus->responseDel(record);
      return;
   }
   // The request set publishes a record added again too; it is queued once.
   if (backlog_.holds(record.ptr())) return;
   // The test has to come before enq, which makes the backlog non-empty. Three records reaching an
   // idle task thus ask for one run, not three.
   if (backlog_.empty()) scheduleCodef();
   backlog_.enq(record);
}

// The reverse maps are settled before any request is applied: the
// cascades find users through them.
void QosInterfacePolicingCodefSm::handleInitialized() {
   TRACE_AT(tracer(), 0, "QosInterfacePolicingCodefSm::handleInitialized");
   // Old responses go before the requests are queued, since onNotificationActive takes a response
   // to mean that the request was handled.
   if (in_.codefStatus) in_.codefStatus->responseDelAll();
   if (in_.policingStatus && in_.policerMap) {
      std::size_t const mended = PolicingReverseMaps::settle(*in_.policingStatus, *in_.policerMap);
      if (mended)
         TRACE_AT(tracer(), 8,
                  "QosInterfacePolicingCodefSm::handleInitialized {} reverse-map users settled on "
                  "the status",
                  mended);
   }
   if (!codefConfig_) return;
   codefConfig_->requestForEach([&](Record const& record) { handleBacklogEnqueue(record); });
}

// A record leaves the backlog before it is applied, so that one whose
// processor throws is not taken again.
unsigned QosInterfacePolicingCodefSm::processBacklog(Pelko::Duration) {
   TRACE_AT(tracer(), 8, "QosInterfacePolicingCodefSm::processBacklog");
   unsigned count = 0;
   if (!backlog_.hasStorage()) return 0;
   while (!backlog_.empty()) {
      Record const record = backlog_.deq();
      try {
         processBacklogHelper(record);
      } catch (Pelko::FatalAssertion const&) {
         // Fatal assertions pass through; this handler stands first so that the general one below
         // cannot catch them. The record is by then out of the backlog and gets no response.
         throw;
      } catch (std::exception const& e) {
         TRACE_AT(tracer(), 0, "QosInterfacePolicingCodefSm::processBacklog{} failed: {}",
                  codefRequestBaseStr(*record), e.what());
      }
      ++count;
      // A response says that the record was taken, not that it succeeded, as a failed one gets
      // here too.
      if (in_.codefStatus) in_.codefStatus->responseIs(record);
      // If five records wait and the scheduler asks for the yield after the second, the run
      // returns 2 and three stay queued in their order.
      if (taskShouldYield()) return count;
   }
   return count;
}

void QosInterfacePolicingCodefSm::processBacklogHelper(Record const& record) {
   TRACE_AT(tracer(), 8, "QosInterfacePolicingCodefSm::processBacklogHelper{}",
            codefRequestBaseStr(*record));
   using T = InterfacePolicing::ConfigType;
   // Each case returns, so the assertion below is reached only by a value outside these four
   // kinds. A new kind needs its case here and a processor in the writers.
   switch (record->configType()) {
      case T::configProfile_:
         return writers_->processProfileConfigBacklog(record);
      case T::configPolicerInstance_:
         return writers_->processPolicerInstanceConfigBacklog(record);
      case T::configIntfPolicer_:
         return writers_->processIntfPolicerConfigBacklog(record);
      case T::configPriorityGroupInstance_:
         return writers_->processPriorityGroupInstanceConfigBacklog(record);
   }
   Pelko::fatalAssert(__FILE__, __LINE__, "false",
                      "Undefined config type: " + toString(record->configType()));
}

void QosInterfacePolicingCodefSm::onNotificationActive(bool on) {
   if (!on || !codefConfig_ || !in_.codefStatus) return;
   TRACE_AT(tracer(), 8, "QosInterfacePolicingCodefSm::hasNotificationActiveIs( true )");
   // Take requests a, b and c, responses for a and x, and b in the backlog: the response for x is
   // dropped, a counts as handled, b keeps its place, and c is queued.
   in_.codefStatus->responseForEach([&](Record const& record) {
      if (!codefConfig_->request(record)) in_.codefStatus->responseDel(record);
   });
   // What waits in the backlog already is not taken in again.
   codefConfig_->requestForEach([&](Record const& record) {
      if (!in_.codefStatus->response(record) && !backlog_.holds(record.ptr()))
         handleBacklogEnqueue(record);
   });
}

}  // namespace Qos::Agent
