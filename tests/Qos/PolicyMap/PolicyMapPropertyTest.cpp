// Any sequence of policy-map (their class-default class-maps included),
// service-policy, policing-configuration and hardware edits, once the
// hardware has caught up,
// leaves the policy-map statuses as a fresh start on the final inputs
// writes them, and so does a restart on the statuses as the edits left
// them, apart from the version counters, which count the commits of the
// run (a restart never takes one back). The built-in policy-maps come and
// go among them.
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/support/ConfigSmInputs.h"
#include "tests/support/PropertyHarness.h"

namespace ConfigSmTest {
namespace {

using nlohmann::json;
using Qos::Direction;

constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};
char const* const names[] = {"a", "b", "c"};
char const* const classes[] = {"c1", "c2"};
char const* const shared[] = {"s1", "s2"};

// The third name of a map type is its built-in policy-map, which comes
// and goes as the others do.
std::string nameOf(Qos::MapType type, int index) {
   if (index != 2) return names[index];
   switch (type) {
      case Qos::mapControlPlane_:
         return "copp-system-policy";
      case Qos::mapPdp_:
         return "default-pdp-policy";
      default:
         return names[index];
   }
}

// What the edits of every seed reached, and the count of commits, which
// gives each its own identity across the seeds.
struct Reached {
   int commits = 0;
   int held = 0;
   int classes = 0;
   int shared = 0;
   int resolved = 0;
   int classDefault = 0;
   int unresolved = 0;
   int builtInVersion = 0;
};

// The configuration machine on inputs of its own, edited at random; once
// the edits are made the hardware catches up before the outputs are read.
class PolicyMapSubject : public QosTest::PropertySubject<json>, public ConfigSmInputs {
public:
   using Rng = std::mt19937;
   static int pick(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

   PolicyMapSubject(unsigned seed, Reached& reached)
       : rng_(seed),
         classDefaultRng_(seed + 1000),
         identityRng_(seed + 2000),
         reached_(reached),
         commits(reached.commits) {
      for (auto type : mapTypes) qosAclConfig->pmapTypeIs(type);
      aclHwStatus->pmapVersionQueueSupportedIs(true);
      hwStatus->hwInitializedIs(true);
      config->policingConfigIs();
      cmapStatusesLike(nullptr);
   }
   ~PolicyMapSubject() override { sm.reset(); }

   void start() override {
      sm = make();
      capture_.emplace("QosSm/8");
   }
   // The class-default and shared-identity edits draw from streams of
   // their own, so that the other edits run as they would without them.
   std::string edit() override {
      edit(rng_);
      if (pick(classDefaultRng_, 3) == 0) {
         auto const type = mapTypes[pick(classDefaultRng_, 3)];
         std::string const pmap = names[pick(classDefaultRng_, 2)];
         classDefaultEdit(*qosAclConfig->pmapType(type)->pmapIs(pmap, type), classDefaultRng_);
      }
      if (pick(identityRng_, 4) == 0) identityEdit(identityRng_);
      edited_ = true;
      return "policy-map edit";
   }
   // After the edits, the hardware catches up once.
   void run() override {
      loop();
      if (!edited_) return;
      edited_ = false;
      reached_.held += heldIn(*capture_);
      capture_.reset();
      settle();
   }
   json outputs() const override { return policyMapStatuses(); }
   // No version goes down at the restart: a peer may have programmed it.
   void restart() override {
      json const edited = policyMapStatuses();
      reached_.classes += edited.dump().find("greenActions") != std::string::npos;
      reached_.shared += edited.dump().find("\"policerName\":\"s") != std::string::npos;
      reached_.resolved += status->policingStatus()->profileSize() != 0;
      reached_.classDefault += edited.dump().find("\"dscpColl\":{\"") != std::string::npos;
      auto const before = versions();
      auto const pdp = before.find("mapPdp_ default-pdp-policy");
      reached_.builtInVersion += pdp != before.end() && pdp->second > 1;
      sm.reset();
      sm = make();
      for (auto const& [name, version] : versions()) {
         if (auto const was = before.find(name); was != before.end()) {
            EXPECT_GE(version, was->second) << name << " went back at the restart";
         }
      }
   }
   json freshStart() override {
      sm.reset();
      auto const editedStatus = status;
      status = Qos::Status::StatusIs("fresh");
      cmapStatusesLike(editedStatus.ptr());
      sm = make();
      loop();
      return policyMapStatuses();
   }
   std::string text(json const& outputs) const override { return outputs.dump(1); }

private:
   static void loop() { Kiv::EventLoop::instance().runUntilIdle(); }

   Pelko::Ptr<Qos::AclSliceHwStatus> slice() {
      auto s = aclSliceDir->entryOf<Qos::AclSliceHwStatus>("slice0");
      if (!s) {
         s = Qos::AclSliceHwStatus::AclSliceHwStatusIs("slice0");
         aclSliceDir->entryIs("slice0", s);
      }
      return s;
   }
   void ack(std::string const& name, Pelko::U32 version, bool valid) {
      auto entry = slice()
                       ->pmapTypeIs(Qos::mapQos_)
                       ->pmapIs(Qos::PolicyMapHwStatusKey{Direction::directionInput_, name});
      entry->versionIs(version);
      entry->validIs(valid);
   }
   // The producer's way: the data, then the commit marker.
   static void write(Qos::PolicyMapConfig& pmap, Rng& rng) {
      pmap.sharedIs(pick(rng, 2) == 1);
      pmap.uniqueIdIs(Qos::UniqueId(1.0 + pick(rng, 4)));
      pmap.versionIs(pmap.version() + 1);
   }

   static Qos::ActionType actionType(Rng& rng) {
      // Few types, so that edits meet the entries earlier ones made.
      return pick(rng, 2) ? Qos::ActionType::actionSetCos_
                          : Qos::ActionType::actionSetDropPrecedence_;
   }
   static void actionEdit(Qos::Action& action, Rng& rng) {
      switch (pick(rng, 3)) {
         case 0:
            action.valueIs(static_cast<Pelko::U32>(pick(rng, 3)));
            return;
         case 1:
            action.rateDel();
            return;
         default: {
            auto rate = action.rateIs();
            if (pick(rng, 2)) rate->rateUnitIs(static_cast<Qos::RateUnit>(pick(rng, 5)));
            rate->valIs(static_cast<Pelko::U32>(pick(rng, 100)));
         }
      }
   }
   static void colourEdit(Qos::PolicerConfig& p, Rng& rng) {
      auto const type = actionType(rng);
      int const colour = pick(rng, 3);
      bool const del = pick(rng, 2) == 0;
      Pelko::Ptr<Qos::Action> action;
      if (colour == 0) {
         if (del)
            p.greenActionsDel(type);
         else
            action = p.greenActionsIs(type);
      } else if (colour == 1) {
         if (del)
            p.yellowActionsDel(type);
         else
            action = p.yellowActionsIs(type);
      } else {
         if (del)
            p.redActionsDel(type);
         else
            action = p.redActionsIs(type);
      }
      if (action) actionEdit(*action, rng);
   }
   static void policerEdit(Qos::ClassAction& c, Rng& rng) {
      // Mostly the plain policer; now and then a shared one.
      auto const type =
          static_cast<InterfacePolicing::PolicerType>(pick(rng, 2) ? 0 : pick(rng, 4));
      if (pick(rng, 5) == 0) {
         c.policerDel(type);
         return;
      }
      if (type != InterfacePolicing::PolicerType::defaultPolicer_ && pick(rng, 2)) {
         // Its identity, now and then of another type or without a name.
         auto p = c.policerIs(type);
         auto const named = static_cast<InterfacePolicing::PolicerType>(
             pick(rng, 5) == 0 ? pick(rng, 4) : static_cast<int>(type));
         std::string const name = pick(rng, 6) == 0 ? "" : shared[pick(rng, 2)];
         p->policerNameIs(name);
         p->policerTypeInfoIs(Qos::PolicerTypeInfo(named, name, pick(rng, 3)));
         return;
      }
      auto p = c.policerIs(type);
      switch (pick(rng, 4)) {
         case 0:
            p->cirIs(static_cast<Pelko::U64>(pick(rng, 1000)));
            p->cirUnitIs(static_cast<Qos::RateUnit>(pick(rng, 5)));
            return;
         case 1:
            p->beIs(static_cast<Pelko::U64>(pick(rng, 1000)));
            p->beUnitIs(static_cast<Qos::BurstUnit>(pick(rng, 4)));
            p->colorAwareIs(pick(rng, 2));
            return;
         default:
            colourEdit(*p, rng);
      }
   }
   static void classActionEdit(Qos::ClassAction& c, Rng& rng) {
      switch (pick(rng, 4)) {
         case 0:
            c.countIs(pick(rng, 2));
            return;
         case 1: {
            auto const type = actionType(rng);
            if (pick(rng, 2) == 0)
               c.policyActionDel(type);
            else
               actionEdit(*c.policyActionIs(type), rng);
            return;
         }
         default:
            policerEdit(c, rng);
      }
   }
   template <class R>
   static R range(Rng& rng) {
      using Rep = decltype(R::minimum);
      auto const lo = pick(rng, 3);
      return R{static_cast<Rep>(lo), static_cast<Rep>(lo + 1)};
   }
   // One entry of a range collection set (to a random flag) or removed.
   template <class R, class Put, class Erase>
   static void rangeEdit(Rng& rng, Put&& put, Erase&& erase) {
      auto const r = range<R>(rng);
      if (pick(rng, 3) == 0)
         erase(r);
      else
         put(r, pick(rng, 2) == 1);
   }
   static void matchValueEdit(Qos::ClassMapMatch& m, Rng& rng) {
      bool const del = pick(rng, 5) == 0;
      switch (pick(rng, 8)) {
         case 0:
            m.strValueIs(pick(rng, 2) ? "acl-a" : "");
            m.intValueIs(static_cast<Pelko::U32>(pick(rng, 3)));
            m.builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn(pick(rng, 2)));
            return;
         case 1: {
            auto const key = static_cast<Pelko::U32>(pick(rng, 3));
            if (del)
               m.intCollDel(key);
            else
               m.intCollIs(key, static_cast<Pelko::U32>(pick(rng, 3)));
            return;
         }
         case 2: {
            if (del) return void(m.vlanValueDel());
            auto v = m.vlanValue() ? m.vlanValue() : m.vlanValueIs();
            v->vlanIs(static_cast<Pelko::U16>(pick(rng, 3)));
            v->maskValidIs(pick(rng, 2));
            rangeEdit<Qos::VlanRange>(
                rng, [&](auto r, bool b) { v->vlanCollIs(r, b); },
                [&](auto r) { v->vlanCollDel(r); });
            return;
         }
         case 3: {
            if (del) return void(m.innerVlanValueDel());
            auto v = m.innerVlanValue() ? m.innerVlanValue() : m.innerVlanValueIs();
            v->innerVlanMaskIs(static_cast<Pelko::U16>(pick(rng, 3)));
            rangeEdit<Qos::VlanRange>(
                rng, [&](auto r, bool) { v->innerVlanCollIs(r); },
                [&](auto r) { v->innerVlanCollDel(r); });
            return;
         }
         case 4: {
            if (del) return void(m.cosValueDel());
            auto v = m.cosValueIs(pick(rng, 2) ? "1" : "2-3");
            rangeEdit<Qos::CosRange>(
                rng, [&](auto r, bool b) { v->cosCollIs(r, b); },
                [&](auto r) { v->cosCollDel(r); });
            return;
         }
         case 5: {
            if (del) return void(m.dscpEcnValueDel());
            auto v = m.dscpEcnValue() ? m.dscpEcnValue() : m.dscpEcnValueIs();
            v->dscpIs(Qos::DscpVal(static_cast<Pelko::U8>(pick(rng, 3))));
            v->tosIdIs(static_cast<Pelko::U8>(pick(rng, 3)));
            rangeEdit<Qos::DscpRange>(
                rng, [&](auto r, bool b) { v->dscpCollIs(r, b); },
                [&](auto r) { v->dscpCollDel(r); });
            return;
         }
         case 6: {
            if (del) return void(m.mplsTrafficClassValDel());
            auto v = m.mplsTrafficClassValIs(pick(rng, 2) ? "3" : "4-5");
            v->isValidIs(pick(rng, 2));
            rangeEdit<Qos::MplsTrafficClassRange>(
                rng, [&](auto r, bool b) { v->mplsTrafficClassCollIs(r, b); },
                [&](auto r) { v->mplsTrafficClassCollDel(r); });
            return;
         }
         default:
            if (del)
               m.deiValueDel();
            else
               m.deiValueIs(pick(rng, 2) ? Qos::DeiValue::dei1_ : Qos::DeiValue::dei0_);
      }
   }
   // The class-default class-map: now and then removed or replaced by one
   // of another name, mostly its attributes and matches edited.
   static void classDefaultEdit(Qos::PolicyMapConfig& pmap, Rng& rng) {
      if (pick(rng, 8) == 0) {
         pmap.classDefaultDel();
         return;
      }
      auto cd = pmap.classDefaultIs(pick(rng, 6) ? "class-default" : "cd-other", pmap.type());
      if (pick(rng, 4) == 0) {
         cd->isDisabledIs(pick(rng, 2));
         cd->cpTypeIs(static_cast<Qos::ClassMapCpType>(pick(rng, 3)));
         cd->matchConditionIs(static_cast<Qos::ClassMapMatchCondition>(pick(rng, 2)));
         return;
      }
      constexpr Qos::ClassMapMatchOption options[] = {
          Qos::ClassMapMatchOption::matchIpAccessGroup_, Qos::ClassMapMatchOption::matchL2Params_,
          Qos::ClassMapMatchOption::matchDscpEcn_,
          Qos::ClassMapMatchOption::matchMplsTrafficClass_};
      auto const option = options[pick(rng, 4)];
      if (pick(rng, 8) == 0)
         cd->matchDel(option);
      else
         matchValueEdit(*cd->matchIs(option), rng);
   }
   // The classes of a policy-map, edited in place between commits.
   void classEdit(Qos::PolicyMapConfig& pmap, Rng& rng) {
      std::string const cmap = classes[pick(rng, 2)];
      switch (pick(rng, 6)) {
         case 0:
            if (pick(rng, 3) == 0)
               pmap.classActionDel(cmap);
            else
               classActionEdit(*pmap.classActionIs(cmap), rng);
            return;
         case 1:
            if (pick(rng, 4) == 0)
               pmap.classActionDefaultDel();
            else
               classActionEdit(*pmap.classActionDefaultIs(pick(rng, 4) ? "class-default" : "cd"),
                               rng);
            return;
         case 2:
         case 3: {
            auto const prio = static_cast<Pelko::U32>(pick(rng, 4));
            bool const copp = pick(rng, 3) == 0;
            if (pick(rng, 4) == 0) {
               pmap.classPrioDel(prio);
               pmap.coppStaticClassPrioDel(prio);
            } else {
               (copp ? pmap.coppStaticClassPrioIs(prio) : pmap.classPrioIs(prio))->cmapNameIs(cmap);
            }
            return;
         }
         case 4: {
            auto typeStatus = status->cmapType(pmap.type());
            if (pick(rng, 3) == 0)
               typeStatus->cmapDel(cmap);
            else
               typeStatus->cmapIs(cmap, pmap.type())
                   ->versionIs(static_cast<Pelko::U32>(pick(rng, 9)));
            return;
         }
         default:
            classActionEdit(*pmap.classActionIs(cmap), rng);
      }
   }
   // The interface-policing side, through its configuration: profiles,
   // instances and priority-group instances come, go and change, each
   // commit with an identity of its own; the agent's request task applies
   // them to the policing status the shared policers follow.
   void policingEdit(Rng& rng) {
      auto const pc = config->policingConfig();
      InterfacePolicing::PolicerName const name(shared[pick(rng, 2)]);
      InterfacePolicing::PolicerName const profile(shared[pick(rng, 2)]);
      bool const del = pick(rng, 4) == 0;
      Qos::UniqueId const uniqueId(++commits);
      switch (pick(rng, 3)) {
         case 0:
            if (del) {
               pc->profileDel(name);
            } else {
               auto const p = pc->profileIs(name);
               auto const c = p->profileConfigIs();
               c->cirIs(static_cast<Pelko::U64>(pick(rng, 4)));
               c->pirIs(static_cast<Pelko::U64>(pick(rng, 4)));
               p->uniqueIdIs(uniqueId);
            }
            return;
         case 1:
            if (del) {
               pc->policerInstanceDel(name);
            } else {
               auto const i = pc->policerInstanceIs(name);
               i->profileNameIs(profile);
               i->uniqueIdIs(uniqueId);
            }
            return;
         default:
            if (del) {
               pc->priorityGroupInstanceDel(name);
            } else {
               auto const g = pc->priorityGroupInstanceIs(name);
               g->profileIs(Qos::ProfilePriority(static_cast<Pelko::U8>(1 + pick(rng, 2))),
                            profile);
               g->uniqueIdIs(uniqueId);
            }
      }
   }

   // The class-map statuses as the class-map side writes them, on a status
   // of its own.
   void cmapStatusesLike(Qos::Status const* from) {
      for (auto type : mapTypes) {
         auto typeStatus = status->cmapTypeIs(type);
         if (!from) continue;
         from->cmapType(type)->cmapForEach(
             [&](Pelko::String const& name, auto const&) { typeStatus->cmapIs(name, type); });
      }
   }

   // The shared policers "s3" and "s4" of every type; the request task
   // applies them to the policing status.
   void sharedIs(InterfacePolicing::PolicerName const& name) {
      auto const pc = config->policingConfig();
      auto const p = pc->profileIs(name);
      p->profileConfigIs()->cirIs(static_cast<Pelko::U64>(commits % 5));
      p->uniqueIdIs(Qos::UniqueId(++commits));
      auto const i = pc->policerInstanceIs(name);
      i->profileNameIs(name);
      i->uniqueIdIs(Qos::UniqueId(++commits));
      auto const g = pc->priorityGroupInstanceIs(name);
      g->profileIs(Qos::ProfilePriority(1), name);
      g->uniqueIdIs(Qos::UniqueId(++commits));
      loop();
   }
   // A shared policer's identity moves to "s3", which stands, or to "s4",
   // which the policing configuration holds now and then: while it holds
   // none, no values of the policer the identity named before stay behind.
   void identityEdit(Rng& rng) {
      auto const pc = config->policingConfig();
      InterfacePolicing::PolicerName const s3("s3");
      InterfacePolicing::PolicerName const s4("s4");
      if (!pc->profile(s3)) sharedIs(s3);
      if (pick(rng, 4) == 0) {
         if (!pc->profile(s4)) return sharedIs(s4);
         pc->profileDel(s4);
         pc->policerInstanceDel(s4);
         pc->priorityGroupInstanceDel(s4);
         return loop();
      }
      std::string const pmapName = names[pick(rng, 2)];
      std::string const cmap = classes[pick(rng, 2)];
      auto const type = static_cast<InterfacePolicing::PolicerType>(1 + pick(rng, 3));
      auto const& to = pick(rng, 2) ? s3 : s4;
      auto const pmap = status->pmapType(Qos::mapQos_)->pmap(pmapName);
      auto const held = pmap ? pmap->classAction(cmap) : nullptr;
      reached_.unresolved += held && held->policer(type) && !pc->profile(to);
      auto const p = qosAclConfig->pmapType(Qos::mapQos_)
                         ->pmapIs(pmapName, Qos::mapQos_)
                         ->classActionIs(cmap)
                         ->policerIs(type);
      p->policerNameIs(to);
      p->policerTypeInfoIs(Qos::PolicerTypeInfo(type, to, 1));
   }

   void edit(Rng& rng) {
      auto const type = mapTypes[pick(rng, 3)];
      int const index = pick(rng, 3);
      std::string const name = names[index];
      auto typeConfig = qosAclConfig->pmapType(type);
      if (pick(rng, 8) == 0) {
         // A change of policing status is told once it is complete.
         policingEdit(rng);
         loop();
         return;
      }
      if (pick(rng, 3) != 0) {
         // Two policy-maps take most class edits, so that they build up.
         std::string const pmap = names[pick(rng, 2)];
         classEdit(*typeConfig->pmapIs(pmap, type), rng);
         return;
      }
      switch (pick(rng, 7)) {
         case 0:
            typeConfig->pmapDel(nameOf(type, index));
            return;
         case 1:
         case 2:
            write(*typeConfig->pmapIs(nameOf(type, index), type), rng);
            return;
         case 3: {
            Qos::ServicePolicyKey const key{Qos::mapQos_, Direction::directionInput_, name};
            if (config->servicePolicyConfig(key))
               config->servicePolicyConfigDel(key);
            else
               config->servicePolicyConfigIs(key);
            return;
         }
         case 4:
            aclHwStatus->pmapVersionQueueSupportedIs(pick(rng, 3) != 0);
            return;
         case 5: {
            auto const s = status->pmapType(Qos::mapQos_)->pmap(name);
            Pelko::U32 const current = s ? s->version() : 0;
            ack(name, current - static_cast<Pelko::U32>(pick(rng, 2)), pick(rng, 4) != 0);
            return;
         }
         default:
            if (pick(rng, 4) == 0) aclSliceDir->entryDel("slice0");
            return;
      }
   }

   // The version of every policy-map status, by map type and name.
   std::map<std::string, Pelko::U32> versions() const {
      std::map<std::string, Pelko::U32> out;
      for (auto type : mapTypes)
         status->pmapType(type)->pmapForEach([&](Pelko::String const& name, auto const& s) {
            out[fmt::format("{} {}", type, name)] = s->version();
         });
      return out;
   }
   // The versions of the QoS policy-map statuses.
   std::map<std::string, Pelko::U32> qosVersions() const {
      std::map<std::string, Pelko::U32> out;
      status->pmapType(Qos::mapQos_)->pmapForEach([&](Pelko::String const& name, auto const& s) {
         out[name] = s->version();
      });
      return out;
   }
   void ackAll() {
      status->pmapType(Qos::mapQos_)->pmapForEach([&](Pelko::String const& name, auto const& s) {
         ack(name, s->version(), true);
      });
   }
   // The hardware programs whatever the status holds until nothing is held:
   // programming the versions as they stand then releases nothing more.
   void settle() {
      loop();
      for (int round = 0; round < 4; ++round) ackAll();
      auto const settled = qosVersions();
      ackAll();
      EXPECT_EQ(qosVersions(), settled) << "a version is still held";
   }

   // The commits the version queue held back so far.
   static int heldIn(Trace::CaptureSink const& capture) {
      int held = 0;
      for (auto const& text : capture.texts("QosSm"))
         held += text.find("::updatePolicyMapStatusVersion Pending Version ") != std::string::npos;
      return held;
   }

   json policyMapStatuses() const {
      json out = Kiv::entityValueJson(*status)["pmapType"];
      for (auto& [type, typeStatus] : out.items())
         for (auto& [name, pmap] : typeStatus["pmap"].items()) pmap.erase("version");
      return out;
   }

   Rng rng_;
   Rng classDefaultRng_;
   Rng identityRng_;
   Reached& reached_;
   int& commits;
   std::optional<Trace::CaptureSink> capture_;
   bool edited_ = false;
   Pelko::Ptr<Qos::Agent::ConfigSm> sm;
};

TEST(PolicyMapPropertyTest, EditsEndWhereAFreshStartBegins) {
   Reached reached;
   EXPECT_TRUE(QosTest::PropertyHarness<json>(
                   {.firstSeed = 1, .seeds = 40, .edits = 120, .runEvery = 120},
                   [&](unsigned seed) { return std::make_unique<PolicyMapSubject>(seed, reached); })
                   .run());
   EXPECT_GT(reached.held, 0) << "the edits reach the version queue";
   EXPECT_GT(reached.classes, 10) << "the edits reach the colour actions";
   EXPECT_GT(reached.shared, 5) << "the edits reach the shared policers";
   EXPECT_GT(reached.resolved, 5) << "the policing configuration reaches the policing status";
   EXPECT_GT(reached.classDefault, 5) << "the edits reach the class-default's range collections";
   EXPECT_GT(reached.unresolved, 5) << "the edits move resolved shared policers to a missing one";
   EXPECT_GT(reached.builtInVersion, 5) << "the edits raise the built-in PDP version past 1";
}

}  // namespace
}  // namespace ConfigSmTest
