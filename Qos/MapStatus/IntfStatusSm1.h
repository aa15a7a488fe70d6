#pragma once
// The map status program's input machine of one interface status: it hands
// every value of the interface's three map names to the root's stream of
// that kind, when the value changes and when a scan passes the interface,
// and absent values when the interface's status goes away.
#include <array>

#include "Qos/MapStatus/MapKinds.h"
#include "Qos/MapStatus/QosStatusSm0.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"
#include "platform/Zun/InputStateMachine.h"

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

class IntfStatusSm1 : public SmLifecycle<IntfStatusSm1, Zun::Gen::InputStateMachine> {
public:
   // Constructs (which emits the current values, see doInputScan) and
   // switches notifications on.
   static Pelko::Ptr<IntfStatusSm1> IntfStatusSm1Is(
       Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, QosStatusSm0* parent,
       Plexa::IntfId const& intfId);
   IntfStatusSm1(Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, QosStatusSm0* parent,
                 Plexa::IntfId const& intfId);
   ~IntfStatusSm1() override;

   Pelko::Ptr<Qos::IntfStatus const> const& intfStatus() const { return intfStatus_.get(); }
   QosStatusSm0* parent() const { return parent_; }
   void parentIs(QosStatusSm0* parent) { parent_ = parent; }
   Plexa::IntfId const& smKey() const { return smKey_; }
   Pelko::U8 inputScanState(Stream s) const { return states_[MapStatus::indexOf(s)]; }
   bool inputScanComplete(Stream s) const;

   // Emits the stream's current value.
   void handle(Stream s);
   void handleCosToTcProfileName0() { handle(Stream::cos); }
   void handleDscpToTcMapName1() { handle(Stream::dscp); }
   void handleExpToTcProfileName2() { handle(Stream::exp); }

   // Emits the stream's value once per pass.
   void doInputScan(Stream s);
   void doInputScan0() { doInputScan(Stream::cos); }
   void doInputScan1() { doInputScan(Stream::dscp); }
   void doInputScan2() { doInputScan(Stream::exp); }
   Pelko::U8 inputScanState0() const { return inputScanState(Stream::cos); }
   Pelko::U8 inputScanState1() const { return inputScanState(Stream::dscp); }
   Pelko::U8 inputScanState2() const { return inputScanState(Stream::exp); }

   // Hands absent values of all three kinds to the root.
   void doDeleteAll();

   bool initialScanDone() const override;
   // Made inside a stream's task run, the machine emits that stream only
   // (the other scans reach it as they pass); otherwise all three.
   void doInputScan() override;
   bool synchronous() const override;
   // The flag is the parent's: a notification of one interface is one of
   // the whole input.
   void inReactorIs(bool inReactor) override;
   bool inReactor() const override;

private:
   // A change of one of the three names is handed on inside the reactor's
   // mark, so that no scan yields meanwhile.
   struct IntfStatusHooks {
      IntfStatusSm1& sm;
      void onCosToTcProfileName() { changed(Stream::cos); }
      void onDscpToTcMapName() { changed(Stream::dscp); }
      void onExpToTcProfileName() { changed(Stream::exp); }
      void changed(Stream s);
   };
   Pelko::Platform::DebugHandler const* traceHandle() const;

   SmInput<Qos::IntfStatus const> intfStatus_;
   QosStatusSm0* parent_;
   Plexa::IntfId smKey_;
   std::array<Pelko::U8, MapStatus::streamCount> states_{};

public:
   using Rows = InputRows<InputRow<&IntfStatusSm1::intfStatus_, IntfStatusHooks>>;
};

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
