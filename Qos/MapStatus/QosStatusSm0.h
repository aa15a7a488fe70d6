#pragma once
// The map status program's input machine over Qos::Status: it keeps one
// IntfStatusSm1 per interface status and, at start-up, scans the interface
// statuses once per stream in a cooperative task per stream that yields and
// resumes where it stopped. The program scans twice: the first pass only
// makes the interface machines, the values of the second reach the outputs.
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Qos/MapStatus/MapKinds.h"
#include "Qos/MapStatus/TaskRun.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Optional.h"
#include "platform/Pelko/DebugHandler.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"
#include "platform/Runa/Task.h"
#include "platform/Zun/InputStateMachine.h"

namespace Qos::Agent {
class QosMapStatusSm;
}

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

class IntfStatusSm1;
using Root = ::Qos::Agent::QosMapStatusSm;
using MapStatus::Stream;

// Scan state of one stream of one machine.
enum ScanState : Pelko::U8 {
   scanNotStarted = 0,
   scanYielded = 1,  // the next run resumes at the bookmark
   scanComplete = 2,
   scanCompleteFirstPass = 3,  // complete until the first pass is over
};

class QosStatusSm0 : public SmLifecycle<QosStatusSm0, Zun::Gen::InputStateMachine> {
public:
   // Constructs (which starts the scans) and switches notifications on.
   static Pelko::Ptr<QosStatusSm0> QosStatusSm0Is(Pelko::Ptr<Qos::Status const> const& qosStatus,
                                                  Root* root);
   QosStatusSm0(Pelko::Ptr<Qos::Status const> const& qosStatus, Root* parent);
   ~QosStatusSm0() override;

   // Null stands for a status without interfaces.
   Pelko::Ptr<Qos::Status const> const& qosStatus() const { return qosStatus_.get(); }
   Root* parent() const { return parent_; }
   void parentIs(Root* parent) { parent_ = parent; }
   Root* root() const { return parent_; }
   Pelko::Platform::DebugHandler const* traceHandle() const;

   // Per stream; the digit-named operations below are these for one stream.
   Plexa::IntfId const& inputScanBookmark(Stream s) const { return scan(s).bookmark; }
   Pelko::U8 inputScanState(Stream s) const { return scan(s).state; }
   Pelko::Ptr<Runa::Task> const& task(Stream s) const { return taskSlot(s).get(); }
   // An existing task with this scheduler and name stays (taking the
   // priority); a new one runs the stream's scan once at once.
   void taskIs(Stream s, Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
               Runa::TaskPriority priority, Pelko::String const& name);
   Pelko::Ptr<Runa::Task> taskDel(Stream s);
   // The stream's task exists, no notification is being handled and the
   // task asks to yield.
   bool shouldYield(Stream s) const;
   bool inTask(Stream s) const;
   // State 2, or 3 until the first pass is over.
   bool inputScanComplete(Stream s) const;
   void doInputScan(Stream s);
   // A value of an interface machine, handed on to the root's stream.
   void onChildEvent(Stream s, Plexa::IntfId const& intfId,
                     Kiv::Optional<Pelko::String> const& name);

#define QOS_MAP_STATUS_SCAN_OPS(digit, stream)                                    \
   Plexa::IntfId const& inputScanBookmark##digit() const {                        \
      return inputScanBookmark(stream);                                           \
   }                                                                              \
   Pelko::U8 inputScanState##digit() const {                                      \
      return inputScanState(stream);                                              \
   }                                                                              \
   Pelko::Ptr<Runa::Task> const& task##digit() const {                            \
      return task(stream);                                                        \
   }                                                                              \
   void task##digit##Is(Pelko::Ptr<Runa::TaskScheduler> const& scheduler,         \
                        Runa::TaskPriority priority, Pelko::String const& name) { \
      taskIs(stream, scheduler, priority, name);                                  \
   }                                                                              \
   Pelko::Ptr<Runa::Task> task##digit##Del() {                                    \
      return taskDel(stream);                                                     \
   }                                                                              \
   bool shouldYield##digit() const {                                              \
      return shouldYield(stream);                                                 \
   }                                                                              \
   bool inTask##digit() const {                                                   \
      return inTask(stream);                                                      \
   }                                                                              \
   bool inputScanComplete##digit() const {                                        \
      return inputScanComplete(stream);                                           \
   }                                                                              \
   void doInputScan##digit() {                                                    \
      doInputScan(stream);                                                        \
   }                                                                              \
   void handleIntfStatus##digit(Plexa::IntfId const& intfId) {                    \
      handleIntfStatus(intfId);                                                   \
   }                                                                              \
   void handleIntfStatus##digit##Reactor(Plexa::IntfId const& intfId) {           \
      handleIntfStatusReactor(intfId);                                            \
   }
   QOS_MAP_STATUS_SCAN_OPS(0, Stream::cos)
   QOS_MAP_STATUS_SCAN_OPS(1, Stream::dscp)
   QOS_MAP_STATUS_SCAN_OPS(2, Stream::exp)
#undef QOS_MAP_STATUS_SCAN_OPS
   void onChildEvent0(Plexa::IntfId const& intfId,
                      Kiv::Optional<Qos::CosToTcProfileName> const& name);
   void onChildEvent1(Plexa::IntfId const& intfId, Kiv::Optional<Qos::DscpToTcMapName> const& name);
   void onChildEvent2(Plexa::IntfId const& intfId,
                      Kiv::Optional<Qos::ExpToTcProfileName> const& name);

   // The interface machines, by interface.
   Pelko::Ptr<IntfStatusSm1> childSmIntfStatusQosIntfStatusPtrConst(
       Plexa::IntfId const& intfId) const;
   std::size_t childSmIntfStatusQosIntfStatusPtrConstSize() const {
      return children_.size();
   }
   // Returns the interface's machine: an existing one made for this status
   // gets its parent set again; one made for another status object is the
   // platform's re-instantiation error; a missing one is made.
   Pelko::Ptr<IntfStatusSm1> childSmIntfStatusQosIntfStatusPtrConstIs(
       Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, QosStatusSm0* parent,
       Plexa::IntfId const& intfId);
   Pelko::Ptr<IntfStatusSm1> childSmIntfStatusQosIntfStatusPtrConstDel(Plexa::IntfId const& intfId);
   void childSmIntfStatusQosIntfStatusPtrConstDelAll();

   // Follows the interface's entry: a machine for a present status, the
   // interface's values retracted and its machine removed for an absent one.
   void handleIntfStatus(Plexa::IntfId const& intfId);
   void handleIntfStatusReactor(Plexa::IntfId const& intfId);

   // Every interface machine retracts its values and is removed.
   void doDeleteAll();

   bool initialScanDone() const override;
   void doInputScan() override;
   void doInitializeTask() override;
   bool synchronous() const override;
   // Switching reaches the interface machines.
   void onNotificationActive(bool active);

private:
   // A change of an interface's entry is followed by each stream's reactor,
   // exp, dscp then cos, while the machine is not a zombie.
   struct QosStatusHooks {
      QosStatusSm0& sm;
      void onIntfStatus(Plexa::IntfId const& intfId);
   };
   struct StreamScan {
      Plexa::IntfId bookmark;
      // The status the bookmark named when the scan yielded: a resumed scan
      // whose bookmark was removed or re-made in the meantime starts over.
      Pelko::Ptr<Qos::IntfStatus const> bookmarkEntry;
      Pelko::U8 state = scanNotStarted;
   };
   StreamScan& scan(Stream s) {
      return scans_[MapStatus::indexOf(s)];
   }
   StreamScan const& scan(Stream s) const {
      return scans_[MapStatus::indexOf(s)];
   }
   // The stream's scan task, null while it has none.
   SmInput<Runa::Task> const& taskSlot(Stream s) const;
   SmInput<Runa::Task>& taskSlot(Stream s) {
      return const_cast<SmInput<Runa::Task>&>(std::as_const(*this).taskSlot(s));
   }

   Plexa::IntfId const* resumePoint(StreamScan const& sc) const;
   Plexa::IntfId const* nextAfter(Plexa::IntfId const& intfId,
                                  Pelko::Ptr<Qos::IntfStatus const> const& entry) const;
   void yieldAt(Stream s, Plexa::IntfId const& intfId, char const* label, Pelko::U64 count);
   void scanFinished(Stream s);
   // handleIntfStatus with the entry looked up; returns the interface's
   // machine, null once the entry is gone.
   Pelko::Ptr<IntfStatusSm1> followEntry(Plexa::IntfId const& intfId,
                                         Pelko::Ptr<Qos::IntfStatus const> const& entry);
   // Whether the status is still the one in the collection (a removed
   // entry loses its parent).
   bool stillHeld(Pelko::Ptr<Qos::IntfStatus const> const& entry) const;
   Pelko::Ptr<IntfStatusSm1> replaceChild(Pelko::Ptr<IntfStatusSm1> const& old,
                                          Pelko::Ptr<Qos::IntfStatus const> const& entry,
                                          Plexa::IntfId const& intfId);
   void retireChild(Plexa::IntfId const& intfId);
   // The interfaces that have a machine, to walk while machines go.
   std::vector<Plexa::IntfId> childKeys() const;

   SmInput<Qos::Status const> qosStatus_;
   SmInput<Runa::Task> cosTask_;
   SmInput<Runa::Task> dscpTask_;
   SmInput<Runa::Task> expTask_;
   Root* parent_;
   std::unordered_map<Plexa::IntfId, Pelko::Ptr<IntfStatusSm1>> children_;
   std::array<StreamScan, MapStatus::streamCount> scans_;

public:
   using Rows = InputRows<
       InputRow<&QosStatusSm0::qosStatus_, QosStatusHooks>,
       InputRowVia<&QosStatusSm0::cosTask_, MapStatus::TaskRun<&QosStatusSm0::doInputScan0>>,
       InputRowVia<&QosStatusSm0::dscpTask_, MapStatus::TaskRun<&QosStatusSm0::doInputScan1>>,
       InputRowVia<&QosStatusSm0::expTask_, MapStatus::TaskRun<&QosStatusSm0::doInputScan2>>>;
};

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
