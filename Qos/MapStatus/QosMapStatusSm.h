#pragma once
// For each cos, dscp and exp to traffic-class map, the set of interfaces
// whose status uses it: the root machine of a small reactive program that
// inverts every interface status's three map names into three
// map-association outputs, with a start-up scan in cooperative tasks and a
// reconciliation of what the outputs already held.
//
// Start-up: the input machine (QosStatusSm0) scans the interface statuses
// twice; values of the first pass are ignored, those of the second pass and
// every later change pass through the streams (a per-interface cache of the
// last name of each kind) and the merge, which moves the interface's name
// between the map entries of its kind's output. An output that held entries
// at start-up records every element the merge touches until, after the
// second pass, a resumable deletion scan removes the elements nobody
// touched. The machine is ready when all three outputs are.
#include <array>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "Qos/MapStatus/MapKinds.h"
#include "Qos/MapStatus/OutputKey.h"
#include "Qos/MapStatus/QosStatusSm0.h"
#include "Qos/MapStatus/ScanFlags.h"
#include "Qos/MapStatus/TaskRun.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Optional.h"
#include "platform/Pelko/DebugHandler.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/QosLib/Types.h"
#include "platform/Runa/Task.h"
#include "platform/Zun/SmControl.h"

namespace Qos::Agent {

class QosMapStatusSm : public SmLifecycle<QosMapStatusSm> {
public:
   using InputSmScanState = ZundelCode::QosMapStatusSm::InputSmScanState;
   using OutputState = ZundelCode::QosMapStatusSm::OutputState;
   using QosStatusSm0 = ZundelCode::QosMapStatusSm::QosStatusSm0;
   using CosToTcMapConfigQosMapToIdIdOutputKeyType = MapStatus::OutputKey<MapStatus::CosKind>;
   using DscpToTcMapConfigQosMapToIdIdOutputKeyType = MapStatus::OutputKey<MapStatus::DscpKind>;
   using ExpToTcMapConfigQosMapToIdIdOutputKeyType = MapStatus::OutputKey<MapStatus::ExpKind>;

   // Constructs the machine (which starts it) and switches it on.
   static Pelko::Ptr<QosMapStatusSm> QosMapStatusSmIs(
       Pelko::Ptr<Qos::Status const> const& qosStatus,
       Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
       Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
       Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
       Zun::SmControl const& control);
   // An absent status counts as one without interfaces; an absent output is
   // neither written nor reconciled.
   QosMapStatusSm(Pelko::Ptr<Qos::Status const> const& qosStatus,
                  Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
                  Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
                  Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
                  Zun::SmControl const& control);
   ~QosMapStatusSm() override;

   Pelko::Ptr<Qos::Status const> const& qosStatus() const { return qosStatus_; }

   // The copy of the control block; a new one changes nothing already
   // started.
   Zun::SmControl const& zundelControl() const { return zundelControl_; }
   void zundelControlIs(Zun::SmControl const& control) { zundelControl_ = control; }
   void zlHandleIs(Zephlog::TraceHandle* handle) { zundelControl_.zlHandleIs(handle); }
   Pelko::Platform::DebugHandler const* traceHandler() const { return traceHandler_.ptr(); }

   bool synchronous() const { return synchronous_; }
   bool initialScanDone() const { return initialScanDone_; }
   bool initialized() const { return initialized_; }
   // All three outputs reconciled and up to date.
   bool ready() const;
   // Ready, and the input scans no longer need the scheduler.
   bool idle() const;

   // Switching reaches the input machine.
   void onNotificationActive(bool active);
   // Every interface leaves the outputs and its machine goes.
   void doDeleteAll();

   Pelko::Ptr<InputSmScanState> const& inputSmScanState() const { return inputSmScanState_.get(); }
   // A new state is followed, and the output handlers run.
   void inputSmScanStateIs(Pelko::Ptr<InputSmScanState> const& state);
   Pelko::Ptr<InputSmScanState> inputSmScanStateDel();
   Pelko::Ptr<OutputState> const& outputState() const { return outputState_; }
   Pelko::Ptr<OutputState> outputStateIs();
   Pelko::Ptr<OutputState> outputStateDel() { return std::move(outputState_); }
   Pelko::Ptr<QosStatusSm0> const& qosStatusSm0() const { return qosStatusSm0_; }
   // Kept (with the parent set again) when made for the same status.
   Pelko::Ptr<QosStatusSm0> qosStatusSm0Is(Pelko::Ptr<Qos::Status const> const& status,
                                           QosMapStatusSm* parent);
   Pelko::Ptr<QosStatusSm0> qosStatusSm0Del();

   // The streams: the interface's map name of the kind (absent once its
   // status is gone), which stands for the kind's default map when absent.
   // Nothing happens before the first pass is over.
   void eventToCosStream(Plexa::IntfId intfId, Kiv::Optional<Qos::CosToTcProfileName> const& name);
   void eventToDscpStream(Plexa::IntfId intfId, Kiv::Optional<Qos::DscpToTcMapName> const& name);
   void eventToExpStream(Plexa::IntfId intfId, Kiv::Optional<Qos::ExpToTcProfileName> const& name);
   // Moves the interface's name from the previous map's entry to the new
   // map's (listed nowhere when that is the default map) in the output of
   // the map type.
   void eventToZun_pipeline0(Plexa::IntfId intfId, Pelko::String const& mapName,
                             Kiv::Optional<Pelko::String> const& prevMapName,
                             QosLib::QosMapType mapType, Pelko::String const& defaultMapName);

   // The last map name the stream passed on for an interface.
   Pelko::String cacheAttr(MapStatus::Stream s, Plexa::IntfId const& intfId) const;
   Kiv::Optional<Pelko::String> cacheAttrGet(MapStatus::Stream s,
                                             Plexa::IntfId const& intfId) const;
   void cacheAttrIs(MapStatus::Stream s, Plexa::IntfId const& intfId, Pelko::String const& name);
   Pelko::String cacheAttrDel(MapStatus::Stream s, Plexa::IntfId const& intfId);
   void cacheAttrDelAll(MapStatus::Stream s);
   std::size_t cacheAttrSize(MapStatus::Stream s) const;

   // Ends the first pass once all three stream scans are complete and
   // starts the second.
   void handleInitialScanDone();

private:
   template <class Kind>
   struct Output {
      Output(Pelko::Ptr<QosLib::QosMapAssociationConfig> const& e, SmInput<Runa::Task>& t)
          : entity(e), task(t) {}
      Pelko::Ptr<QosLib::QosMapAssociationConfig> entity;
      std::unordered_set<MapStatus::OutputKey<Kind>> seen;
      // The reconciliation task, one of the machine's inputs.
      SmInput<Runa::Task>& task;
      MapStatus::OutputKey<Kind> bookmark;
      bool reconciling = false;
      bool useBookmark = false;
   };

public:
   // The named operations of each output and each stream cache.
#define QOS_MAP_STATUS_OUTPUT_OPS(lower, Upper)                                             \
   Pelko::Ptr<QosLib::QosMapAssociationConfig> const& lower##ToTcMapConfig() const {        \
      return lower##_.entity;                                                               \
   }                                                                                        \
   void lower##ToTcMapConfigQosMapToIdIdOutputSeenIs(                                       \
       Upper##ToTcMapConfigQosMapToIdIdOutputKeyType const& key) {                          \
      lower##_.seen.insert(key);                                                            \
   }                                                                                        \
   bool lower##ToTcMapConfigQosMapToIdIdOutputSeenHas(                                      \
       Upper##ToTcMapConfigQosMapToIdIdOutputKeyType const& key) const {                    \
      return lower##_.seen.contains(key);                                                   \
   }                                                                                        \
   bool lower##ToTcMapConfigQosMapToIdIdOutputSeenDel(                                      \
       Upper##ToTcMapConfigQosMapToIdIdOutputKeyType const& key) {                          \
      return lower##_.seen.erase(key) != 0;                                                 \
   }                                                                                        \
   void lower##ToTcMapConfigQosMapToIdIdOutputSeenDelAll() {                                \
      lower##_.seen.clear();                                                                \
   }                                                                                        \
   std::size_t lower##ToTcMapConfigQosMapToIdIdOutputSeenSize() const {                     \
      return lower##_.seen.size();                                                          \
   }                                                                                        \
   Pelko::Ptr<Runa::Task> const& lower##ToTcMapConfigQosMapToIdIdOutputReconciliationTask() \
       const {                                                                              \
      return lower##_.task.get();                                                           \
   }                                                                                        \
   void lower##ToTcMapConfigQosMapToIdIdOutputReconciliationTaskIs(                         \
       Pelko::Ptr<Runa::TaskScheduler> const& scheduler, Runa::TaskPriority priority,       \
       Pelko::String const& name) {                                                         \
      reconciliationTaskIs(lower##_, scheduler, priority, name);                            \
   }                                                                                        \
   Pelko::Ptr<Runa::Task> lower##ToTcMapConfigQosMapToIdIdOutputReconciliationTaskDel() {   \
      return taskDel(lower##_.task);                                                        \
   }                                                                                        \
   Upper##ToTcMapConfigQosMapToIdIdOutputKeyType const&                                     \
       lower##ToTcMapConfigQosMapToIdIdOutputBookmark() const {                             \
      return lower##_.bookmark;                                                             \
   }                                                                                        \
   bool lower##ToTcMapConfigQosMapToIdIdOutputReconciling() const {                         \
      return lower##_.reconciling;                                                          \
   }                                                                                        \
   bool lower##ToTcMapConfigQosMapToIdIdOutputUseBookmark() const {                         \
      return lower##_.useBookmark;                                                          \
   }                                                                                        \
   void handle##Upper##ToTcMapConfigQosMapToIdIdOutputInputReady() {                        \
      handleInputReady(lower##_);                                                           \
   }
   QOS_MAP_STATUS_OUTPUT_OPS(exp, Exp)
   QOS_MAP_STATUS_OUTPUT_OPS(dscp, Dscp)
   QOS_MAP_STATUS_OUTPUT_OPS(cos, Cos)
#undef QOS_MAP_STATUS_OUTPUT_OPS

#define QOS_MAP_STATUS_CACHE_OPS(digit, stream)                                            \
   Pelko::String cacheAttr##digit(Plexa::IntfId const& intfId) const {                     \
      return cacheAttr(stream, intfId);                                                    \
   }                                                                                       \
   Kiv::Optional<Pelko::String> cacheAttr##digit##Get(Plexa::IntfId const& intfId) const { \
      return cacheAttrGet(stream, intfId);                                                 \
   }                                                                                       \
   void cacheAttr##digit##Is(Plexa::IntfId const& intfId, Pelko::String const& name) {     \
      cacheAttrIs(stream, intfId, name);                                                   \
   }                                                                                       \
   Pelko::String cacheAttr##digit##Del(Plexa::IntfId const& intfId) {                      \
      return cacheAttrDel(stream, intfId);                                                 \
   }                                                                                       \
   void cacheAttr##digit##DelAll() {                                                       \
      cacheAttrDelAll(stream);                                                             \
   }
   QOS_MAP_STATUS_CACHE_OPS(0, MapStatus::Stream::cos)
   QOS_MAP_STATUS_CACHE_OPS(1, MapStatus::Stream::dscp)
   QOS_MAP_STATUS_CACHE_OPS(2, MapStatus::Stream::exp)
#undef QOS_MAP_STATUS_CACHE_OPS

private:
   template <class Kind>
   Output<Kind>& output();
   template <class Kind>
   void streamEvent(Plexa::IntfId const& intfId, Kiv::Optional<Pelko::String> const& name);
   template <class Kind>
   void merge(Output<Kind>& out, QosLib::QosMap const& qosMap, QosLib::QosMap const& prevQosMap,
              Pelko::String const& name, bool toDefault);
   template <class Kind>
   void reconciliationTaskIs(Output<Kind>& out, Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                             Runa::TaskPriority priority, Pelko::String const& name);
   template <class Kind>
   void handleInputReady(Output<Kind>& out);
   // One run of the output's deletion scan; false when it yielded.
   template <class Kind>
   bool deletionScan(Output<Kind>& out);
   template <class Kind>
   bool deletionScanYields(Output<Kind> const& out, Pelko::U64 count) const;
   // The three output handlers, exp, dscp and cos, each skipped once the
   // machine is a zombie.
   void handleInputReadyAll();
   void handleInitialized();
   // Takes the task out of its slot: no longer followed, handed over.
   Pelko::Ptr<Runa::Task> taskDel(SmInput<Runa::Task>& slot);

   // A stream scan's completion is news for every output.
   struct ScanStateHooks {
      QosMapStatusSm& sm;
      void onExpStreamScan() { sm.handleInputReadyAll(); }
      void onDscpStreamScan() { sm.handleInputReadyAll(); }
      void onCosStreamScan() { sm.handleInputReadyAll(); }
   };

   Pelko::Ptr<Qos::Status const> qosStatus_;
   SmInput<InputSmScanState> inputSmScanState_;
   SmInput<Runa::Task> expTask_;
   SmInput<Runa::Task> dscpTask_;
   SmInput<Runa::Task> cosTask_;
   Pelko::Ptr<OutputState> outputState_;
   Pelko::Ptr<QosStatusSm0> qosStatusSm0_;
   // The three streams' caches share one entry per interface.
   using CachedNames = std::array<Kiv::Optional<Pelko::String>, MapStatus::streamCount>;
   std::unordered_map<Plexa::IntfId, CachedNames> caches_;
   Output<MapStatus::ExpKind> exp_;
   Output<MapStatus::DscpKind> dscp_;
   Output<MapStatus::CosKind> cos_;
   Zun::SmControl zundelControl_;
   Pelko::Ptr<Pelko::Platform::DebugHandler> traceHandler_;
   bool synchronous_ = false;
   bool initialScanDone_ = false;
   bool initialized_ = false;

public:
   using Rows = InputRows<
       InputRow<&QosMapStatusSm::inputSmScanState_, ScanStateHooks>,
       InputRowVia<
           &QosMapStatusSm::expTask_,
           MapStatus::TaskRun<&QosMapStatusSm::handleExpToTcMapConfigQosMapToIdIdOutputInputReady>>,
       InputRowVia<&QosMapStatusSm::dscpTask_,
                   MapStatus::TaskRun<
                       &QosMapStatusSm::handleDscpToTcMapConfigQosMapToIdIdOutputInputReady>>,
       InputRowVia<&QosMapStatusSm::cosTask_,
                   MapStatus::TaskRun<
                       &QosMapStatusSm::handleCosToTcMapConfigQosMapToIdIdOutputInputReady>>>;
};

QOS_EXPORT Pelko::Ptr<QosMapStatusSm> qosMapStatusSmFactory(
    Pelko::Ptr<Qos::Status const> const& qosStatus,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
    Zun::SmControl const& control);

template <class Kind>
QosMapStatusSm::Output<Kind>& QosMapStatusSm::output() {
   if constexpr (Kind::stream == MapStatus::Stream::cos) {
      return cos_;
   } else if constexpr (Kind::stream == MapStatus::Stream::dscp) {
      return dscp_;
   } else {
      return exp_;
   }
}

}  // namespace Qos::Agent

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

QOS_EXPORT Pelko::Ptr<OutputState> outputStateFactory();

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
