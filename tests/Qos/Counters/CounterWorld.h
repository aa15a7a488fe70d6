/*
 * Holds the entities the counter poller reads and writes, and drives the poller through its life:
 * start() makes it on the shared entities, poll() moves the virtual clock to its next expiry,
 * stop() takes it down. The status helpers write policy-maps and classes, the hardware helpers
 * program the same names in slices, and a test then reads totals from the status and baselines
 * from the shadow. State written before start() is what the poller finds at start-up; later writes
 * reach it as changes. The entities outlive the poller, so counts and baselines carry over a
 * restart.
 */
#pragma once
// The counter poller's world in a test or a benchmark: its twelve entities,
// made empty (the hardware initialised), the poller made on them as the
// root makes it, and a simulated hardware agent that programs policy-maps
// in slices and writes their counters. Time moves on the virtual clock.
#include <ostream>
#include <string>

#include "Qos/Counters/CounterClears.h"
#include "Qos/Counters/CounterPollSm.h"
#include "Qos/Counters/CounterPollTimer.h"
#include "Qos/Counters/IntfPolicerCounters.h"
#include "Qos/Counters/IntfPolicerReactors.h"
#include "Qos/Counters/RunningCmapCounterSm.h"
#include "Qos/Counters/ShadowSlices.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/System.h"

namespace QosTest {

using Qos::Agent::CounterPollSm;
// Short names for the map types and directions, which nearly every helper below takes. The
// direction parameters default to in.
inline constexpr auto copp = Qos::MapType::mapControlPlane_;
inline constexpr auto qos = Qos::MapType::mapQos_;
inline constexpr auto pdp = Qos::MapType::mapPdp_;
inline constexpr auto in = Qos::Direction::directionInput_;
inline constexpr auto out = Qos::Direction::directionOutput_;

// The counts a hardware class reports, or a status class holds, in one go.
struct Counts {
   // All fields start at zero, so Counts{} stands for a class that has counted nothing.
   Pelko::U64 outCount = 0, outBytes = 0, dropCount = 0, dropBytes = 0, yellowCount = 0,
              yellowBytes = 0;
   // Compares all six fields, so one EXPECT_EQ checks a whole class; the stream operator below
   // gives the values shown when it fails.
   friend bool operator==(Counts const&, Counts const&) = default;
   friend std::ostream& operator<<(std::ostream& os, Counts const& c) {
      return os << "{out " << c.outCount << "/" << c.outBytes << "B, drop " << c.dropCount << "/"
                << c.dropBytes << "B, yellow " << c.yellowCount << "/" << c.yellowBytes << "B}";
   }
};

// Works for any entity with these six getters, so hardware classes, status classes and baselines
// are read alike.
template <class E>
Counts countsOf(E const& e) {
   // The values are matched to the fields by position and share one type, so this order must
   // follow the declaration of Counts; the compiler would not notice a swap.
   return {e.outCount(),  e.outBytes(),    e.dropCount(),
           e.dropBytes(), e.yellowCount(), e.yellowBytes()};
}

template <class E>
void countsIs(E& e, Counts const& c) {
   // Six separate writes, not one: whatever watches the entity can see some values new and others
   // still old.
   e.outCountIs(c.outCount);
   e.outBytesIs(c.outBytes);
   e.dropCountIs(c.dropCount);
   e.dropBytesIs(c.dropBytes);
   e.yellowCountIs(c.yellowCount);
   e.yellowBytesIs(c.yellowBytes);
}

// A policer's six counted values: in and drop packets and bytes, yellow in
// packets and bytes.
struct PolicerCounts {
   // The order differs from Counts: both packet counts come first, then both byte counts. Brace
   // lists that fill this struct by position depend on it.
   Pelko::U64 pktIn = 0, pktDrop = 0, byteIn = 0, byteDrop = 0, yellowPktIn = 0, yellowByteIn = 0;
   friend bool operator==(PolicerCounts const&, PolicerCounts const&) = default;
   friend std::ostream& operator<<(std::ostream& os, PolicerCounts const& c) {
      return os << "{in " << c.pktIn << "/" << c.byteIn << "B, drop " << c.pktDrop << "/"
                << c.byteDrop << "B, yellow " << c.yellowPktIn << "/" << c.yellowByteIn << "B}";
   }
};

// Reads the six values the delta rule works on and leaves out the green counts and the rates,
// which tests check on their own.
template <class E>
PolicerCounts policerCountsOf(E const& e) {
   return {e.pktInCount(),    e.pktDropCount(),     e.byteInCount(),
           e.byteDropCount(), e.yellowPktInCount(), e.yellowByteInCount()};
}

// Assigns by name, so it does not depend on the field order. Other attributes of the counter, such
// as green packets or rates, keep their values.
template <class E>
void policerCountsIs(E& e, PolicerCounts const& c) {
   e.pktInCountIs(c.pktIn);
   e.pktDropCountIs(c.pktDrop);
   e.byteInCountIs(c.byteIn);
   e.byteDropCountIs(c.byteDrop);
   e.yellowPktInCountIs(c.yellowPktIn);
   e.yellowByteInCountIs(c.yellowByteIn);
}

// Every entity is made by its member initialiser, so all of them exist before the constructor body
// or a derived fixture runs.
struct CounterWorld {
   Pelko::Ptr<Qos::CounterConfig> qosCounterConfig = Qos::CounterConfig::CounterConfigIs("qos");
   Pelko::Ptr<Qos::CounterConfig> cliCounterConfig = Qos::CounterConfig::CounterConfigIs("cli");
   Pelko::Ptr<Qos::Config> config = Qos::Config::ConfigIs("config");
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Qos::HwStatus> hwStatus = Qos::HwStatus::HwStatusIs("global");
   Pelko::Ptr<Kiv::Dir> sliceDir = Kiv::Dir::DirIs("slice");
   Pelko::Ptr<Qos::AclHwStatus> aclHwStatus = Qos::AclHwStatus::AclHwStatusIs("global");
   Pelko::Ptr<Kiv::Dir> aclSliceDir = Kiv::Dir::DirIs("slice");
   Pelko::Ptr<Qos::Shadow> shadow = Qos::Shadow::ShadowIs("shadow");
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Kiv::Dir> policingDir = Kiv::Dir::DirIs("status");
   // Null until start() and again after stop(). Helpers that go through it, such as poll(), need a
   // running poller.
   Pelko::Ptr<CounterPollSm> poller;

   // Leaves the poller unmade, so a derived fixture can fill the status, configuration or
   // directories first and then call start().
   CounterWorld() {
      hwStatus->hwInitializedIs(true);
      config->loadIntervalIs(Qos::LoadInterval(300));
      // As the configuration state machine makes it at start-up.
      status->policingStatusIs();
   }
   // The body runs before the members are destroyed, so the poller is taken down while its
   // entities still exist.
   ~CounterWorld() { stop(); }

   // Hands over the world's own pointers, so what a test writes to a member is what the poller
   // sees. Designated initialisers must keep the order in which Inputs declares its fields. The
   // table input is null, so tests here run without it.
   CounterPollSm::Inputs inputs() const {
      return {.qosCounterConfig = qosCounterConfig,
              .cliCounterConfig = cliCounterConfig,
              .config = config,
              .status = status,
              .hwStatus = hwStatus,
              .sliceHwStatusDir = sliceDir,
              .aclHwStatus = aclHwStatus,
              .aclSliceHwStatusDir = aclSliceDir,
              .coppCounterTobrinTables = nullptr,
              .shadow = shadow,
              .qosAclConfig = qosAclConfig,
              .intfPolicingHwStatusDir = policingDir};
   }
   // Call it with no poller running. Assigning over a live one would skip the steps of stop(),
   // which is why restart() goes through stop() first.
   void start() { poller = CounterPollSm::CounterPollSmIs(inputs()); }
   // As the root lets it go.
   void stop() {
      // Lets the destructor call this again after a test has already stopped the poller, or when
      // none was started.
      if (!poller) return;
      // Notifications go off first and the reactors become zombies next, both while the poller is
      // still held; the reference is dropped last.
      poller->hasNotificationActiveIs(false);
      poller->kivDoZombieReactors(true);
      poller.reset();
   }
   // Stands for an agent restart: the new poller meets the status, shadow and directories as the
   // old one left them.
   void restart() {
      stop();
      start();
   }

   // The clock belongs to the event loop and the system, not to this world, so tests express times
   // relative to now().
   static Pelko::Duration now() { return Kiv::System::currentTime(); }
   static void advance(Pelko::Duration s) { Kiv::EventLoop::instance().advance(s); }
   // To the next poll and through it.
   void poll() { advance(poller->timer()->timeMin() - now()); }

   // The status side, as the policy-map machines write it.
   Pelko::Ptr<Qos::PolicyMapStatus> pmap(Qos::MapType type, std::string const& name,
                                         Pelko::U32 version = 1) {
      // pmapIs gives back an existing map with its classes, so a second call only changes the
      // version. The default version equals the one in hwClass(), so a test that passes neither
      // has status and hardware at the same version.
      auto const p = status->pmapTypeIs(type)->pmapIs(name);
      p->versionIs(version);
      return p;
   }
   Pelko::Ptr<Qos::Counter> cls(Qos::MapType type, std::string const& pmapName,
                                std::string const& cmap, Qos::Direction dir = in) {
      // Makes the type and the map when they are missing, but sets no version; use pmap() first
      // when the version matters. The key holds class name and direction, so one name can count in
      // both directions.
      return status->pmapTypeIs(type)->pmapIs(pmapName)->cmapCountersIs({cmap, dir});
   }
   Pelko::Ptr<Qos::CmapRunningCounter> running(Qos::MapType type, std::string const& pmapName,
                                               std::string const& cmap,
                                               Qos::Direction dir = in) const {
      // Uses the lookups that make nothing and stops at the first missing level, so null means
      // that no running counter exists for the class.
      auto const t = status->pmapType(type);
      auto const p = t ? t->pmap(pmapName) : nullptr;
      return p ? p->runningCmapCounters({cmap, dir}) : nullptr;
   }
   Pelko::Ptr<Qos::Counter> baseline(std::string const& slice, Qos::MapType type,
                                     std::string const& pmapName, std::string const& cmap,
                                     Qos::Direction dir = in) const {
      // Null when the slice, type, map or class is missing, which lets a test tell an absent
      // baseline from one at zero.
      auto const s = shadow->sliceStatusBase(slice);
      auto const t = s ? s->pmapType(type) : nullptr;
      auto const p = t ? t->pmap(pmapName) : nullptr;
      return p ? p->cmapCounters({cmap, dir}) : nullptr;
   }

   // The hardware agent: a slice of the ACL directory (made when missing),
   // of the slice directory, and of the interface-policing directory.
   Pelko::Ptr<Qos::AclSliceHwStatus> aclSlice(std::string const& name) {
      // Returns the entry already there, so repeated calls build up one slice instead of replacing
      // it and losing what it holds.
      if (auto const s = aclSliceDir->entryOf<Qos::AclSliceHwStatus>(name)) return s;
      auto const s = Qos::AclSliceHwStatus::AclSliceHwStatusIs(name);
      // The slice enters the directory empty. A running poller can react to it here, before the
      // caller has programmed any class.
      aclSliceDir->entryIs(name, s);
      return s;
   }
   Pelko::Ptr<Qos::SliceHwStatus> slice(std::string const& name) {
      // This directory is separate from the ACL one, so one slice name can stand in both, and
      // deleting it from one leaves the other.
      if (auto const s = sliceDir->entryOf<Qos::SliceHwStatus>(name)) return s;
      auto const s = Qos::SliceHwStatus::SliceHwStatusIs(name);
      sliceDir->entryIs(name, s);
      return s;
   }
   Pelko::Ptr<Qos::InterfacePolicingHwStatus> policingSlice(std::string const& name) {
      if (auto const s = policingDir->entryOf<Qos::InterfacePolicingHwStatus>(name)) return s;
      auto const s = Qos::InterfacePolicingHwStatus::InterfacePolicingHwStatusIs(name);
      // Adding the entry makes a running poller create the shadow slice of that name, which
      // policer tests rely on when they look up baselines before a poll.
      policingDir->entryIs(name, s);
      return s;
   }
   // The class as a slice has programmed it, at that policy-map version.
   static Pelko::Ptr<Qos::ClassMapHwStatus> hwClass(Qos::CommonSliceHwStatus& slice,
                                                    Qos::MapType type, std::string const& pmapName,
                                                    std::string const& cmap,
                                                    Qos::Direction dir = in,
                                                    Pelko::U32 version = 1) {
      // The hardware keys a map by direction and name, while the status keeps one map per name and
      // puts the direction in the class key. One status map can therefore match two hardware maps.
      auto const p = slice.pmapTypeIs(type)->pmapIs({dir, pmapName});
      // The version belongs to the map, so each call sets it for all classes programmed earlier
      // under the same direction and name.
      p->versionIs(version);
      return p->cmapIs(cmap);
   }
};

}  // namespace QosTest
