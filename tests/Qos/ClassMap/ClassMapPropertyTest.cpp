// Any sequence of class-map edits, each committed by its producer (data
// first, the class-map's version last), and of ACL edits leaves the
// class-map statuses equal to what a fresh start on the final inputs
// writes, and so does a restart on the status the edits left. Versions are
// counters of their own run and are not compared. Seeded, so every run makes
// the same sequences.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Qos/Config/ConfigSm.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"
#include "tests/support/ConfigSmInputs.h"
#include "tests/support/PropertyHarness.h"

namespace ClassMapTest {
namespace {

using Json = nlohmann::json;

// The pools are small so that edits collide: 80 edits over three names and two types keep hitting
// the same class-maps, which get removed, made again and edited further.
std::vector<std::string> const cmapNames{"c1", "c2", "c3"};
std::vector<Qos::MapType> const types{Qos::mapQos_, Qos::mapPdp_};
std::vector<std::string> const aclNames{"a1", "a2"};
std::vector<Acl::AclType> const aclTypes{Acl::AclType::ip, Acl::AclType::ipv6, Acl::AclType::mac};
std::vector<Option> const options{ipAcl, ipv6Acl, l2, dscpEcn, mpls, macAcl, builtIn};
std::vector<std::string> const texts{"1-3", "5"};

void runLoop() {
   Kiv::EventLoop::instance().runUntilIdle();
}

// The class-map statuses of every map type, versions left out.
Json cmapStatuses(Qos::Status const& status) {
   Json out = json(status)["cmapType"];
   for (auto& [type, typeStatus] : out.items())
      for (auto& [name, cmap] : typeStatus["cmap"].items()) cmap.erase("version");
   return out;
}

// The entities outlive the machine: `stop` drops only `sm`, so a later `start` finds the
// configuration and the status as they were left.
class Inputs : public ConfigSmTest::ConfigSmInputs {
public:
   // The Editor uses `cmapType(type)` without a null check and relies on these. The control-plane
   // type is never edited, as `types` does not list it.
   Inputs() {
      for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_})
         qosAclConfig->cmapTypeIs(type);
   }
   void start() {
      sm = make();
      runLoop();
   }
   void stop() { sm.reset(); }
   Pelko::Ptr<Qos::Agent::ConfigSm> sm;
};

// Makes random edits on the configuration entities only, never on the status. Every choice draws
// from the one seeded generator, so adding or reordering a draw changes all edits that follow for
// that seed.
class Editor {
public:
   Editor(Inputs& in, unsigned seed) : in_(in), rng_(seed) {}

   // One edit; what it touched, for the log.
   std::string edit() {
      // Out of 20 equally likely values, 0 and 1 edit an ACL, 2 removes a class-map, 3 writes
      // scalars, 4 and 5 remove a clause, and 6 to 19 edit one. A draw of 5 thus removes a clause
      // and 6 fills one.
      int const kind = number(0, 19);
      if (kind < 2) {
         editAcl();
         return "an ACL";
      }
      Qos::MapType const type = pick(types);
      std::string const& name = pick(cmapNames);
      std::string const what = fmt::format("class-map {} of type {}", name, type);
      auto const typeConfig = in_.qosAclConfig->cmapType(type);
      if (kind == 2) {
         typeConfig->cmapDel(name);
         return what + " removed";
      }
      // Makes the class-map if it is not there, so even a clause removal can bring back a
      // class-map that an earlier edit removed.
      auto const c = typeConfig->cmapIs(name, type);
      std::string done;
      if (kind < 4) {
         editScalars(*c);
         done = ": scalars";
      } else {
         Option const option = pick(options);
         if (kind < 6)
            c->matchDel(option);
         else
            editClause(*c->matchIs(option));
         done = fmt::format(": clause {}{}", option, kind < 6 ? " removed" : "");
      }
      // The unique id belongs to the committed data, so it is written before the version. Three
      // possible values mean that it often stays the same across a commit.
      c->uniqueIdIs(Qos::UniqueId(number(0, 2)));
      c->versionIs(c->version() + 1);
      return what + done;
   }

private:
   // The bounds are inclusive, hence `size() - 1`, which would wrap around for an empty vector;
   // `from` must hold something. The reference returned points into `from`.
   template <class T>
   T const& pick(std::vector<T> const& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
   }
   // Both ends are included. The standard leaves the algorithm of this distribution to the
   // library, so a seed may give another sequence on another standard library.
   int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
   bool coin() { return number(0, 1) == 1; }
   template <class Tag, class V>
   Qos::Range<Tag, V> range() {
      auto const lo = V(number(1, 4));
      return {lo, V(lo + number(0, 2))};
   }

   // No class-map is committed after an ACL edit, yet the statuses must still end equal to a fresh
   // start. Draws 2 and 3 both set a version, so half of these edits do that; 1 drops the whole
   // type with its ACLs. The local `types` hides the pool of map types.
   void editAcl() {
      auto const types = in_.aclConfig->configIs(pick(aclTypes));
      std::string const& name = pick(aclNames);
      switch (number(0, 3)) {
         case 0:
            types->aclDel(name);
            return;
         case 1:
            in_.aclConfig->configDel(types->type());
            return;
         default:
            types->aclIs(name)->currCfgIs(
                Acl::AclVersion{Pelko::U32(number(1, 3)), Pelko::U16(number(0, 2)), 0});
      }
   }

   void editScalars(Qos::ClassMapConfig& c) {
      c.cpTypeIs(Qos::ClassMapCpType(number(0, 2)));
      c.matchConditionIs(Qos::ClassMapMatchCondition(number(0, 1)));
   }

   // The kind of value is drawn without regard to the clause's option, so an MPLS clause may well
   // get a VLAN value.
   void editClause(Qos::ClassMapMatch& m) {
      switch (number(0, 9)) {
         case 0:
            // The names come from the pool `editAcl` uses, so a clause may name an ACL that
            // exists, has been removed or appears only later.
            m.strValueIs(coin() ? pick(aclNames) : "");
            return;
         case 1:
            m.intValueIs(Pelko::U32(number(0, 3)));
            if (coin())
               m.intCollIs(Pelko::U32(number(1, 3)), Pelko::U32(number(0, 2)));
            else
               m.intCollDel(Pelko::U32(number(1, 3)));
            return;
         case 2:
            if (coin())
               m.deiValueIs(Qos::DeiValue(number(0, 1)));
            else
               m.deiValueDel();
            return;
         case 3:
            return editVlan(m);
         case 4:
            return editInnerVlan(m);
         case 5:
            // The cast to void discards whatever the deletion returns, so that one statement can
            // both delete and leave the function.
            if (!coin()) return void(m.cosValueDel());
            m.cosValueIs(pick(texts))->cosCollIs(range<Qos::CosRangeTag, Pelko::U8>(), coin());
            return;
         case 6:
            if (!coin()) return void(m.innerCosValueDel());
            m.innerCosValueIs(pick(texts))
                ->innerCosCollIs(range<Qos::InnerCosRangeTag, Pelko::U8>(), coin());
            return;
         case 7:
            return editDscpEcn(m);
         case 8:
            if (!coin()) return void(m.mplsTrafficClassValDel());
            {
               auto const v = m.mplsTrafficClassValIs(pick(texts));
               v->isValidIs(coin());
               auto const r = range<Qos::MplsTrafficClassRangeTag, Pelko::U8>();
               if (coin())
                  v->mplsTrafficClassCollIs(r, coin());
               else
                  v->mplsTrafficClassCollDel(r);
            }
            return;
         default:
            m.builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn::builtInNone_);
            return;
      }
   }
   void editVlan(Qos::ClassMapMatch& m) {
      // One time in four the value goes. Otherwise an object already there is kept and edited
      // further, so its ranges build up over several edits.
      if (number(0, 3) == 0) return void(m.vlanValueDel());
      auto const v = m.vlanValue() ? m.vlanValue() : m.vlanValueIs();
      v->vlanIs(Pelko::U16(number(1, 3)));
      // The mask is either 0 or 0xfff, and validity is drawn apart from it, so a zero mask can be
      // marked valid.
      v->vlanMaskIs(Pelko::U16(number(0, 1) * 0xfff));
      v->maskValidIs(coin());
      auto const r = range<Qos::VlanRangeTag, Pelko::U16>();
      if (coin())
         v->vlanCollIs(r, coin());
      else
         v->vlanCollDel(r);
   }
   void editInnerVlan(Qos::ClassMapMatch& m) {
      if (number(0, 3) == 0) return void(m.innerVlanValueDel());
      auto const v = m.innerVlanValue() ? m.innerVlanValue() : m.innerVlanValueIs();
      v->innerVlanIs(Pelko::U16(number(1, 3)));
      v->maskValidIs(coin());
      auto const r = range<Qos::VlanRangeTag, Pelko::U16>();
      // Unlike the other range collections here, this one takes a range with no flag.
      if (coin())
         v->innerVlanCollIs(r);
      else
         v->innerVlanCollDel(r);
   }
   void editDscpEcn(Qos::ClassMapMatch& m) {
      if (number(0, 3) == 0) return void(m.dscpEcnValueDel());
      auto const v = m.dscpEcnValue() ? m.dscpEcnValue() : m.dscpEcnValueIs();
      // Covers all 64 values of the six-bit DSCP field; the line below does so for the four values
      // of the two-bit ECN field.
      v->dscpIs(Qos::DscpVal(number(0, 63)));
      v->ecnIs(Acl::Ecn(number(0, 3)));
      v->tosIdIs(Pelko::U8(number(0, 2)));
      v->dscpNameValidIs(coin());
      auto const r = range<Qos::DscpRangeTag, Pelko::U8>();
      if (coin())
         v->dscpCollIs(r, coin());
      else
         v->dscpCollDel(r);
   }

   Inputs& in_;
   std::mt19937 rng_;
};

// A fresh start on the same input entities (so that their collections keep
// the order the edits gave them) and an empty status.
Json freshStart(Inputs const& edited) {
   // Its own status stays empty, while both configurations are exchanged for the edited ones. The
   // pointers are shared, not the contents copied, and this must happen before `start` makes the
   // machine.
   Inputs fresh;
   fresh.qosAclConfig = edited.qosAclConfig;
   fresh.aclConfig = edited.aclConfig;
   fresh.start();
   Json out = cmapStatuses(*fresh.status);
   fresh.stop();
   return out;
}

// Ties the inputs and the editor together for the harness, one Subject per seed, so that no state
// passes between sequences.
class Subject : public QosTest::PropertySubject<Json> {
public:
   explicit Subject(unsigned seed) : editor_(in_, seed) {}
   ~Subject() override { in_.stop(); }

   void start() override { in_.start(); }
   std::string edit() override { return editor_.edit(); }
   Json outputs() const override { return cmapStatuses(*in_.status); }
   void restart() override {
      // The old machine must be gone before the new one is made, or two would follow the same
      // entities for a while.
      in_.stop();
      in_.start();
   }
   Json freshStart() override {
      // Stops the subject's machine so that only the fresh one works on the shared configuration.
      // The subject is left stopped. The call below is qualified because this member hides the
      // function of the same name.
      in_.stop();
      return ClassMapTest::freshStart(in_);
   }
   std::string text(Json const& outputs) const override { return outputs.dump(1); }

private:
   // Must be declared before `editor_`, which is constructed with a reference to it.
   Inputs in_;
   Editor editor_;
};

TEST(ClassMapProperty, AnySequenceOfEditsEndsWhereAFreshStartBegins) {
   // With 30 seeds of 80 edits each, this makes 2400 edits in all.
   EXPECT_TRUE(
       QosTest::PropertyHarness<Json>({.seeds = 30, .edits = 80, .runEvery = 4}, [](unsigned seed) {
          return std::make_unique<Subject>(seed);
       }).run());
}

}  // namespace
}  // namespace ClassMapTest
