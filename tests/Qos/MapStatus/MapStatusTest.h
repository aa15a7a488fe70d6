#pragma once
// Shared fixture of the map status tests: a QoS status and the three
// map-association outputs, the machine built on them with a control block,
// the event loop and task scheduler driven by the test, and the outputs read
// back as listings.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Qos/MapStatus/IntfStatusSm1.h"
#include "Qos/MapStatus/QosMapStatusSm.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskSchedulerRoot.h"

namespace MapStatusTest {

using Qos::Agent::QosMapStatusSm;
using Qos::Agent::MapStatus::Stream;
using Assoc = QosLib::QosMapAssociationConfig;

// An output as map name to interface names. Entries of another kind's map
// type are listed under their text form ("5:name").
using Listing = std::map<std::string, std::set<std::string>>;

inline QosLib::QosMapType mapTypeOf(Stream s) {
   switch (s) {
      case Stream::cos:
         return QosLib::QosMapType::cosToTc;
      case Stream::dscp:
         return QosLib::QosMapType::dscpToTc;
      default:
         return QosLib::QosMapType::expToTc;
   }
}

inline char const* defaultNameOf(Stream s) {
   return s == Stream::dscp ? "default-map" : "global-profile";
}

inline char const* streamName(Stream s) {
   return s == Stream::cos ? "cos" : s == Stream::dscp ? "dscp" : "exp";
}

inline constexpr Stream allStreams[] = {Stream::cos, Stream::dscp, Stream::exp};

// The three map names of one interface; an absent one keeps the status's
// default.
struct Names {
   std::optional<std::string> cos, dscp, exp;
};

class Fixture : public testing::Test {
public:
   Fixture() { Kiv::EventLoop::instance().reset(); }
   ~Fixture() override {
      sm.reset();
      Kiv::EventLoop::instance().reset();
   }

   // What the agent hands over: no scheduler, no names, priority 3, mode 0.
   static Zun::SmControl agentControl() { return Zun::SmControl(nullptr, nullptr, {}, 3, 0); }
   static Zun::SmControl synchronousControl() {
      return Zun::SmControl(nullptr, nullptr, {}, 3, Zun::SmControl::synchronousMode);
   }

   void build(Zun::SmControl const& control = agentControl()) {
      sm = QosMapStatusSm::QosMapStatusSmIs(status, cos, dscp, exp, control);
   }
   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }
   // One step of the loop; false when nothing was due.
   static bool step() { return Kiv::EventLoop::instance().step(); }
   // Each task slice ends at the n-th yield check.
   static void sliceIs(std::uint32_t checks) {
      Runa::TaskSchedulerRoot::instance().yieldBudgetIs(Runa::YieldBudget{checks});
   }

   Pelko::Ptr<Assoc> const& output(Stream s) const {
      return s == Stream::cos ? cos : s == Stream::dscp ? dscp : exp;
   }

   // Makes the interface status (or takes the existing one) and sets the
   // names given.
   Pelko::Ptr<Qos::IntfStatus> intf(std::string const& name, Names const& names = {}) {
      auto st = status->intfStatusIs(Plexa::IntfId(name));
      namesIs(st, names);
      return st;
   }
   static void namesIs(Pelko::Ptr<Qos::IntfStatus> const& st, Names const& names) {
      if (names.cos) st->cosToTcProfileNameIs(Qos::CosToTcProfileName(*names.cos));
      if (names.dscp) st->dscpToTcMapNameIs(Qos::DscpToTcMapName(*names.dscp));
      if (names.exp) st->expToTcProfileNameIs(Qos::ExpToTcProfileName(*names.exp));
   }
   void nameIs(std::string const& intfName, Stream s, std::string const& name) {
      auto const st = status->intfStatusIs(Plexa::IntfId(intfName));
      Names n;
      (s == Stream::cos ? n.cos : s == Stream::dscp ? n.dscp : n.exp) = name;
      namesIs(st, n);
   }
   void intfDel(std::string const& name) { status->intfStatusDel(Plexa::IntfId(name)); }

   // An entry left in an output by an earlier run.
   static void held(Pelko::Ptr<Assoc> const& out, Stream s, std::string const& map,
                    std::vector<std::string> const& ids) {
      auto const entry = out->qosMapToIdIs(QosLib::QosMap(map, mapTypeOf(s)));
      for (auto const& id : ids) entry->idIs(id);
   }

   static Listing listing(Pelko::Ptr<Assoc> const& out, Stream s) {
      Listing l;
      out->qosMapToIdForEach([&](QosLib::QosMap const& m, auto const& entry) {
         std::string const key = m.type == mapTypeOf(s) ? m.name : QosLib::kivKeyToText(m);
         auto& ids = l[key];
         entry->idForEach([&](std::string const& id) { ids.insert(id); });
      });
      return l;
   }
   Listing listing(Stream s) const { return listing(output(s), s); }

   // What the interface statuses say the output of the kind must list.
   static Listing expected(Pelko::Ptr<Qos::Status> const& st, Stream s) {
      Listing l;
      st->intfStatusForEach([&](Plexa::IntfId const& id, auto const& is) {
         std::string const name = s == Stream::cos    ? is->cosToTcProfileName().value()
                                  : s == Stream::dscp ? is->dscpToTcMapName().value()
                                                      : is->expToTcProfileName().value();
         if (name != defaultNameOf(s)) l[name].insert(id.stringValue());
      });
      return l;
   }
   Listing expected(Stream s) const { return expected(status, s); }
   void expectOutputsFollowTheStatus() const {
      for (Stream s : allStreams) {
         EXPECT_EQ(listing(s), expected(s)) << streamName(s);
      }
   }

   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Assoc> cos = Assoc::QosMapAssociationConfigIs("cosToTcMap");
   Pelko::Ptr<Assoc> dscp = Assoc::QosMapAssociationConfigIs("dscpToTcMap");
   Pelko::Ptr<Assoc> exp = Assoc::QosMapAssociationConfigIs("expToTcMap");
   Pelko::Ptr<QosMapStatusSm> sm;
};

}  // namespace MapStatusTest
