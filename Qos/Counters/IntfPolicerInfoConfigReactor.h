#pragma once
// Follows one interface-policer configuration entry for the counter poller:
// every change of its clear time, and its replacement by another entry of
// the same key, asks for a clear of that policer's counters.
#include "Qos/Sm/SmCollections.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"

namespace Qos::Agent {

// What a reactor asks of its owner.
class IntfPolicerClearOwner {
public:
   virtual void handleClearIntfPolicingCountersForIntf(Qos::IntfPairKey const& pair,
                                                       InterfacePolicing::PolicerDir dir) = 0;

protected:
   ~IntfPolicerClearOwner() = default;
};

class IntfPolicerInfoConfigReactor final
    : public NestedSm<IntfPolicerClearOwner, Qos::IntfPolicerInfoConfig> {
public:
   // Made following the entry; making it clears nothing.
   IntfPolicerInfoConfigReactor(Pelko::Ptr<Qos::IntfPolicerInfoConfig const> const& entry,
                                IntfPolicerClearOwner* owner, InterfacePolicing::PolicerDir dir)
       : NestedSm(entry, owner), dir_(dir) {}

   InterfacePolicing::PolicerDir dir() const { return dir_; }

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   // The value of the clear time is not read: each change is one request.
   void kiv_handleClearCountersTime();

protected:
   // Re-pointed to another entry: a clear.
   void onNotifier() override;

private:
   InterfacePolicing::PolicerDir dir_;
};

}  // namespace Qos::Agent
