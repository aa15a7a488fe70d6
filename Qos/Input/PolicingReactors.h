#pragma once
// The policing configuration of one input, followed for the input's
// machine: one nested reactor per record of every family. The reactors
// decide nothing. A record committed (its `uniqueId` written, or the value
// of a packet-size adjustment profile), its counter-clear time written and
// its reactor going each reach the selector's policing sync through a
// forwarder named like the routine it starts, and that routine reads the
// command line's record again, whichever input reported.
#include <cstddef>
#include <tuple>

#include "Qos/Input/PolicingFamily.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class InputConfigSm;
class PolicingReactors;

// The reactor of one record of family F.
template <class F>
class PolicingReactor : public NestedSm<PolicingReactors, typename F::Entry> {
   using Base = NestedSm<PolicingReactors, typename F::Entry>;

public:
   using Base::Base;

   // The followed record's key; the default key without one.
   typename F::Key key() const;

   void onAttribute(Pelko::FieldId attr, void const* key) override;

   // The record's hooks: its commit marker, and an interface policer's
   // counter-clear time.
   void onUniqueId() {
      if constexpr (F::kind != PolicingFamily::Kind::pktSizeAdj) committed();
   }
   void onPolicerPktSizeAdj() {
      if constexpr (F::kind == PolicingFamily::Kind::pktSizeAdj) committed();
   }
   void onClearCountersTime() {
      if constexpr (F::kind == PolicingFamily::Kind::intfPolicer) cleared();
   }

protected:
   // Pointed at another record of the key: it counts as committed.
   void onNotifier() override;
   // The record's going is reported in both directions of the switch.
   void onZombie(bool zombie) override;

private:
   void committed();
   void cleared();
};

// The machine's policing input is followed by the machine itself (its
// row), whose changes reach handleRecord() and handlePktSizeAdjProfile().
class PolicingReactors {
public:
   explicit PolicingReactors(InputConfigSm& machine) : machine_(machine) {}

   // Follows another policing configuration: a reactor for every record
   // (those of keys already followed are pointed at the new records), none
   // for keys it lacks, then the selector's policing sync. Null stops
   // following and leaves the reactors as they are. Nothing when it
   // follows that one already.
   void policingConfigIs(Pelko::Ptr<Qos::PolicingConfig const> const& policing);

   // Every reactor, on or off.
   void notificationActiveIs(bool on);
   void zombieIs(bool zombie);
   // The machine goes: nothing is reported from here on.
   void tearDown();

   // A record of family F came, went or was replaced under the key.
   template <class F>
   void handleRecord(typename F::Key const& key);
   // A packet-size adjustment profile has no commit marker: its coming and
   // going make the output's profile of that name follow the command line at
   // once.
   void handlePktSizeAdjProfile(PolicingFamily::PktSizeAdjProfile::Key const& name);

   // The forwarder of the selector's policing sync.
   void doInterfacePolicingQosConfigSync();

   template <class F>
   std::size_t size() const {
      return coll<F>().size();
   }
   template <class F>
   PolicingReactor<F>* reactor(typename F::Key const& key) const {
      return coll<F>().find(key);
   }

   // The reactors' reports.
   template <class F>
   void committed(typename F::Key const& key);
   template <class F>
   void cleared(typename F::Key const& key);
   template <class F>
   void departed(typename F::Key const& key);

private:
   template <class F>
   using Coll = NestedColl<typename F::Key, PolicingReactor<F>>;

   template <class F>
   Coll<F>& coll() {
      return std::get<Coll<F>>(reactors_);
   }
   template <class F>
   Coll<F> const& coll() const {
      return std::get<Coll<F>>(reactors_);
   }

   // fn.template operator()<F>() for every family, in declaration order.
   template <class Fn>
   void forEachFamily(Fn&& fn);

   // arriving: the record came into the followed configuration just now.
   template <class F>
   void reactorIs(Pelko::Ptr<typename F::Entry const> const& entry, bool arriving);
   template <class F>
   void reactorDel(typename F::Key const& key);
   template <class F>
   void follow(Qos::PolicingConfig const& policing);

   InputConfigSm& machine_;
   std::tuple<Coll<PolicingFamily::Profile>, Coll<PolicingFamily::PolicerInstance>,
              Coll<PolicingFamily::PriorityGroupInstance>, Coll<PolicingFamily::IntfPolicerInput>,
              Coll<PolicingFamily::IntfPolicerOutput>, Coll<PolicingFamily::IntfPolicerCpu>,
              Coll<PolicingFamily::PktSizeAdjProfile>>
       reactors_;
};

template <class F>
typename F::Key PolicingReactor<F>::key() const {
   auto const entry = this->followed();
   return entry ? F::keyOf(*entry) : typename F::Key();
}

template <class F>
void PolicingReactor<F>::onAttribute(Pelko::FieldId attr, void const* key) {
   if (!this->zombie()) F::Entry::kivDispatch(*this, attr, key);
}

template <class F>
void PolicingReactor<F>::onZombie(bool) {
   if constexpr (F::kind != PolicingFamily::Kind::pktSizeAdj) {
      if (PolicingReactors* const owner = this->owner()) owner->template departed<F>(key());
   }
}

template <class F>
void PolicingReactor<F>::onNotifier() {
   if (!this->followed() || this->zombie()) return;
   Pelko::AnchorPtr<PolicingReactor> const anchor(this->references() ? this : nullptr);
   committed();
   if constexpr (F::kind == PolicingFamily::Kind::intfPolicer) {
      if (!this->zombie()) cleared();
   }
}

template <class F>
void PolicingReactor<F>::committed() {
   if (PolicingReactors* const owner = this->owner()) owner->template committed<F>(key());
}

template <class F>
void PolicingReactor<F>::cleared() {
   if (PolicingReactors* const owner = this->owner()) owner->template cleared<F>(key());
}

}  // namespace Qos::Agent
