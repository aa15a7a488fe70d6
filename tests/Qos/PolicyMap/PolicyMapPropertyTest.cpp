// Any sequence of policy-map, service-policy and hardware edits, once the
// hardware has caught up, leaves the policy-map statuses as a fresh start
// on the final inputs writes them, and so does a restart on the statuses as
// the edits left them, apart from the version counters, which count the
// commits of the run.
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using nlohmann::json;
using Qos::Direction;

constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};
char const* const names[] = {"a", "b", "c"};

class PolicyMapPropertyTest : public Fixture {
protected:
   using Rng = std::mt19937;
   static int pick(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

   PolicyMapPropertyTest() {
      for (auto type : mapTypes) qosAclConfig->pmapTypeIs(type);
      aclHwStatus->pmapVersionQueueSupportedIs(true);
   }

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

   void edit(Rng& rng) {
      auto const type = mapTypes[pick(rng, 3)];
      std::string const name = names[pick(rng, 3)];
      auto typeConfig = qosAclConfig->pmapType(type);
      switch (pick(rng, 7)) {
         case 0:
            typeConfig->pmapDel(name);
            return;
         case 1:
         case 2:
            write(*typeConfig->pmapIs(name, type), rng);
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

   // The hardware programs whatever the status holds until nothing is held.
   void settle() {
      auto const typeSm = sm->policyMaps().pmapTypeConfigSm(Qos::mapQos_);
      for (int round = 0; round < 4; ++round) {
         status->pmapType(Qos::mapQos_)->pmapForEach([&](Pelko::String const& name, auto const& s) {
            ack(name, s->version(), true);
         });
      }
      typeSm->pmapConfigSmForEach([](Pelko::String const& name, auto const& pm) {
         EXPECT_FALSE(pm.hasPendingVersion()) << name;
      });
   }

   int heldNow() const {
      int held = 0;
      sm->policyMaps()
          .pmapTypeConfigSm(Qos::mapQos_)
          ->pmapConfigSmForEach(
              [&](Pelko::String const&, auto const& pm) { held += pm.hasPendingVersion(); });
      return held;
   }

   json policyMapStatuses() const {
      json out = Kiv::entityValueJson(*status)["pmapType"];
      for (auto& [type, typeStatus] : out.items())
         for (auto& [name, pmap] : typeStatus["pmap"].items()) pmap.erase("version");
      return out;
   }
};

TEST_F(PolicyMapPropertyTest, EditsEndWhereAFreshStartBegins) {
   int heldSeen = 0;
   for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      Rng rng(seed);
      for (auto type : mapTypes) qosAclConfig->pmapType(type)->pmapDelAll();
      config->servicePolicyConfigDelAll();
      aclSliceDir->entryDelAll();
      aclHwStatus->pmapVersionQueueSupportedIs(true);
      status = Qos::Status::StatusIs("status");
      build();
      for (int step = 0; step < 60; ++step) {
         edit(rng);
         heldSeen += heldNow();
      }
      settle();
      json const edited = policyMapStatuses();

      sm.reset();
      build();
      EXPECT_EQ(edited, policyMapStatuses()) << "a restart on the outputs as they stand";

      sm.reset();
      status = Qos::Status::StatusIs("fresh");
      build();
      EXPECT_EQ(edited, policyMapStatuses());
      sm.reset();
   }
   EXPECT_GT(heldSeen, 0) << "the edits reach the version queue";
}

}  // namespace
}  // namespace ConfigSmTest
