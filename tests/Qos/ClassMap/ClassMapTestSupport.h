#pragma once
// Class-maps through entities: the QoS ACL configuration and the ACL
// configuration the configuration state machine is made with, the
// class-map statuses it writes, and the JSON forms the tests compare. A
// test that asks the class-map machines themselves makes the class-map
// side alone on the same entities.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Qos/ClassMap/ClassMapConfigSm.h"
#include "Qos/ClassMap/ClassMapTypeConfigSm.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/ClassMap/ClassMapTypesAlone.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/support/PublicationLog.h"

namespace ClassMapTest {

using Option = Qos::ClassMapMatchOption;
using Qos::Agent::ClassMapConfigSm;
using Qos::Agent::ClassMapTypeConfigSm;

inline constexpr Option ipAcl = Option::matchIpAccessGroup_;
inline constexpr Option ipv6Acl = Option::matchIpv6AccessGroup_;
inline constexpr Option l2 = Option::matchL2Params_;
inline constexpr Option dscpEcn = Option::matchDscpEcn_;
inline constexpr Option mpls = Option::matchMplsTrafficClass_;
inline constexpr Option macAcl = Option::matchMacAccessGroup_;
inline constexpr Option builtIn = Option::matchBuiltIn_;

inline nlohmann::json json(Kiv::Entity const& e) {
   return Kiv::entityValueJson(e);
}
inline nlohmann::json json(Pelko::Ptr<Kiv::Entity const> const& e) {
   return e ? json(*e) : nlohmann::json();
}

// The ACL version a tracker reads, as the status holds it.
inline Pelko::U64 aclVersionOf(Acl::AclVersion v) {
   return (Pelko::U64(v.epoch) << 32) | (Pelko::U64(v.revision) << 16) | v.step;
}

class Fixture : public ConfigSmTest::Fixture {
protected:
   Fixture() {
      for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_})
         qosAclConfig->cmapTypeIs(type);
   }
   ~Fixture() override { alone.reset(); }

   // The class-map side alone on the entities as they stand.
   void buildAlone() {
      alone.reset();
      alone.emplace(inputs());
   }

   Pelko::Ptr<Qos::ClassMapConfig> cmap(std::string const& name, Qos::MapType type = Qos::mapQos_) {
      return qosAclConfig->cmapTypeIs(type)->cmapIs(name, type);
   }
   Pelko::Ptr<Qos::ClassMapMatch> clause(std::string const& name, Option option,
                                         Qos::MapType type = Qos::mapQos_) {
      return cmap(name, type)->matchIs(option);
   }
   // The producer's commit: data written, then the marker.
   void commit(std::string const& name, Qos::MapType type = Qos::mapQos_) {
      auto const c = cmap(name, type);
      c->versionIs(c->version() + 1);
   }

   Pelko::Ptr<Qos::ClassMapStatus> cmapStatus(std::string const& name,
                                              Qos::MapType type = Qos::mapQos_) const {
      auto const t = status->cmapType(type);
      return t ? t->cmap(name) : nullptr;
   }
   Pelko::Ptr<Qos::ClassMapMatch> statusClause(std::string const& name, Option option,
                                               Qos::MapType type = Qos::mapQos_) const {
      auto const s = cmapStatus(name, type);
      return s ? s->match(option) : nullptr;
   }
   // A status class-map as an earlier run left it.
   Pelko::Ptr<Qos::ClassMapStatus> staleStatus(std::string const& name,
                                               Qos::MapType type = Qos::mapQos_) {
      return status->cmapTypeIs(type)->cmapIs(name, type);
   }

   // The ACL of that type and name, with a current configuration.
   Pelko::Ptr<Acl::AclConfig> acl(std::string const& name, Acl::AclVersion version,
                                  Acl::AclType type = Acl::AclType::ip) {
      auto a = aclConfig->configIs(type)->aclIs(name);
      a->currCfgIs(version);
      return a;
   }

   // The machines of the class-map side made alone.
   Pelko::Ptr<ClassMapTypeConfigSm> typeSm(Qos::MapType type = Qos::mapQos_) {
      return alone->types().cmapTypeConfigSm(type);
   }
   Pelko::Ptr<ClassMapConfigSm> cmapSm(std::string const& name, Qos::MapType type = Qos::mapQos_) {
      return alone->types().cmapConfigSm(type, name);
   }

   // The status clause holds what the configured clause holds.
   void expectMirrored(std::string const& name, Option option,
                       Qos::MapType type = Qos::mapQos_) const {
      auto const configured = qosAclConfig->cmapType(type)->cmap(name)->match(option);
      ASSERT_TRUE(configured);
      auto const s = statusClause(name, option, type);
      ASSERT_TRUE(s) << "no status clause";
      EXPECT_EQ(json(*s), json(*configured));
   }
   // Every clause of every class-map mirrored, and nothing else.
   void expectAllMirrored() const {
      for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) {
         auto const typeConfig = Pelko::Ptr<Qos::QosAclConfig const>(qosAclConfig)->cmapType(type);
         auto const typeStatus = status->cmapType(type);
         ASSERT_TRUE(typeStatus);
         EXPECT_EQ(typeStatus->cmapSize(), typeConfig->cmapSize());
         typeConfig->cmapForEach([&](std::string const& name, auto const& c) {
            auto const s = typeStatus->cmap(name);
            ASSERT_TRUE(s) << name;
            EXPECT_EQ(json(c)["match"], json(*s)["match"]) << name;
         });
      }
   }

   std::optional<ClassMapTypesAlone> alone;
};

// Subscribes first to an entity and runs `act` on each change of one
// attribute, before any later subscriber hears of it: another writer
// reacting to the same change.
class EarlierWriter : public Pelko::Node {
public:
   using Act = std::function<void(void const* key)>;
   EarlierWriter(Kiv::Entity const& e, Pelko::FieldId attr, Act act)
       : attr_(attr), act_(std::move(act)), sub_(this, &onChange) {
      e.publisher().subscriberAdd(&sub_, false);
   }

private:
   static void onChange(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const* key, void const*) {
      auto* self = static_cast<EarlierWriter*>(s->owner());
      if (attr != self->attr_ || self->busy_) return;
      self->busy_ = true;
      self->act_(key);
      self->busy_ = false;
   }
   Pelko::FieldId attr_;
   Act act_;
   bool busy_ = false;
   Pelko::Subscriber sub_;
};

using WriteLog = QosTest::PublicationLog;

// The "QosSm" lines written while it lives, at the levels it turns on.
class TraceCapture : public Trace::Sink {
public:
   explicit TraceCapture(int level)
       : saved_(Trace::levelSnapshot()), previous_(Trace::sinkIs(this)) {
      Trace::facility("QosSm").maxLevelIs(level);
   }
   ~TraceCapture() override {
      Trace::sinkIs(previous_);
      Trace::levelsRestore(saved_);
   }
   void line(Trace::Facility const& f, int level, std::string_view text) override {
      if (f.name() == "QosSm") lines.push_back({level, std::string(text)});
   }
   bool has(int level, std::string const& text) const {
      for (auto const& l : lines)
         if (l.level == level && l.text == text) return true;
      return false;
   }
   struct Line {
      int level;
      std::string text;
   };
   std::vector<Line> lines;

private:
   Trace::LevelSnapshot saved_;
   Trace::Sink* previous_;
};

}  // namespace ClassMapTest
