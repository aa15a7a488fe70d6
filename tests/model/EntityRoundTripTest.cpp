// Every entity type of the data model, made by its type name as the host
// makes it, filled with a non-default value in every attribute through the
// JSON form, written out and read back into a fresh entity. This proves that
// every type is registered, that each value type reads what it writes (as a
// value and as a collection key) and that no attribute is lost on the way.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "model/Qos/TypesJson.h"
#include "platform/Acl/Types.h"
#include "platform/Interface/Types.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pfc/Types.h"
#include "platform/TypeLib/EnumJson.h"
#include "platform/TypeLib/RecordJson.h"

namespace {

using nlohmann::json;

// A value of each type that differs from its default: its JSON form and, for
// types that key collections or index tables, its key text.
struct Sample {
   json value;
   // Stays empty for types entered through value(). Filler::keyText() takes an empty text as a
   // missing one and reports it.
   std::string keyText;
};

// Looks samples up by the type name as a string. That name must match, letter for letter, what the
// attribute info gives as value type or key type, or the lookup finds nothing and the round trip
// reports a missing sample.
class Samples {
public:
   Samples();

   // Returns null for a type without a sample. The pointer leads into the map, which is filled in
   // the constructor and not changed afterwards.
   Sample const* find(std::string const& type) const {
      auto it = samples_.find(type);
      return it == samples_.end() ? nullptr : &it->second;
   }

private:
   template <class T>
   void value(std::string const& type, T const& v) {
      // Sets just the JSON form, which is enough for types that appear as plain values. A type
      // that also keys a collection has to be entered with key() instead.
      samples_[type].value = json(v);
   }
   template <class T>
   void key(std::string const& type, T const& v) {
      // Both forms come from the same value, so the key text that names a collection entry and the
      // JSON key inside that entry agree.
      samples_[type] = {json(v), Kiv::keyToText(v)};
   }

   std::map<std::string, Sample> samples_;
};

// When an attribute of a new type is added to the model, its sample belongs here. Use key() if the
// type keys a table, set or entity collection, otherwise value(). Whichever is used, the value has
// to differ from what a fresh entity holds, or the comparison with the fresh entity fails.
Samples::Samples() {
   using namespace Qos;
   using InterfacePolicing::PolicerName;
   using InterfacePolicing::PolicerType;
   key("bool", true);
   // The fractions used as samples, such as 2.5, 1.5 and 0.5, are exact in binary, so comparing
   // them for equality after the text form is sound.
   key("double", 2.5);
   key("Pelko::Duration", 1.5);
   key("Pelko::String", std::string("sample"));
   key("Pelko::U8", Pelko::U8(7));
   // Each wider integer has a value that does not fit the next narrower type, so a cut on the way
   // would show: 4000 would become 160 in 8 bits, 70000 would become 4464 in 16, and 5000000000
   // would become 705032704 in 32.
   key("Pelko::U16", Pelko::U16(4000));
   key("Pelko::U32", Pelko::U32(70000));
   key("Pelko::U64", Pelko::U64(5000000000));
   key("Plexa::IntfId", Plexa::IntfId("Ethernet3"));

   key("Qos::Cos", Cos(3));
   key("Qos::Dei", Dei(1));
   key("Qos::Dscp", Dscp(46));
   key("Qos::Exp", Exp(5));
   key("Qos::TrafficClass", TrafficClass(6));
   key("Qos::TxQueueId", TxQueueId(4));
   key("Qos::DropPrecedence", DropPrecedence(1));
   value("Qos::PriorityGroup", PriorityGroup(2));
   value("Qos::Percent", Percent(40));
   // Zero can serve as a sample: what counts is that it differs from the default, not that it is
   // non-zero.
   value("Qos::PercentAllowedZero", PercentAllowedZero(0));
   // A negative value, so that a sign lost on the way would be noticed.
   value("Qos::SchedulerCompensation", SchedulerCompensation(-20));
   value("Qos::QueueThreshold", QueueThreshold(1200));
   value("Qos::Weight", Weight(9));
   value("Qos::BwWeight", BwWeight(64));
   value("Qos::QueueWeight", QueueWeight(3));
   value("Qos::ActionRateType", ActionRateType(250));
   key("Qos::ProfilePriority", ProfilePriority(2));
   value("Qos::UniqueId", UniqueId(1.5e9));
   value("Qos::LoadInterval", LoadInterval(30.0));

   key("Qos::MapType", MapType::mapQos_);
   key("Qos::ActionType", ActionType::actionSetDropPrecedence_);
   key("Qos::ClassMapMatchOption", ClassMapMatchOption::matchDscpEcn_);
   value("Qos::TrustMode", TrustMode::trustDscp_);
   value("Qos::TxQueuePriority", TxQueuePriority::priorityStrict_);
   value("Qos::RewriteEnableMode", RewriteEnableMode::rewriteEnabled_);
   value("Qos::QueueThresholdUnit", QueueThresholdUnit::microseconds_);
   value("Qos::RateUnit", RateUnit::kbps_);
   value("Qos::BurstUnit", BurstUnit::kbytes_);
   value("Qos::ClassMapMatchCondition", ClassMapMatchCondition::matchConditionAll_);
   value("Qos::ClassMapCpType", ClassMapCpType::cpTypeStatic_);
   value("Qos::ClassMapCpStaticType", ClassMapCpStaticType(3));
   value("Qos::ClassMapMatchBuiltIn", ClassMapMatchBuiltIn(2));
   value("Qos::DeiValue", DeiValue::dei1_);
   value("Qos::DscpVal", DscpVal(26));
   value("Qos::CustomQosBufferValid", CustomQosBufferValid::bufferValid_);
   value("Qos::CustomQosBufferProfileInputStatus",
         CustomQosBufferProfileInputStatus::customProfileApplied_);
   key("InterfacePolicing::PolicerType", PolicerType::priorityGroupInstancePolicer_);
   value("InterfacePolicing::PolicerPktSizeAdj", InterfacePolicing::PolicerPktSizeAdj(-24));

   key("Qos::DscpRewriteMapName", DscpRewriteMapName("rewrite-a"));
   key("Qos::TcDpToExpMapName", TcDpToExpMapName("exp-a"));
   key("Qos::DscpToTcMapName", DscpToTcMapName("dscp-a"));
   key("Qos::DscpToDscpMapName", DscpToDscpMapName("dscp-dscp-a"));
   key("Qos::TcToCosMapName", TcToCosMapName("cos-a"));
   key("Qos::CosToTcProfileName", CosToTcProfileName("cos-profile-a"));
   key("Qos::ExpToTcProfileName", ExpToTcProfileName("exp-profile-a"));
   key("Qos::TxQueueSchedulerProfileName", TxQueueSchedulerProfileName("sched-a"));
   key("InterfacePolicing::PolicerName", PolicerName("policer-a"));
   key("InterfacePolicing::PolicerPktSizeAdjProfileName",
       InterfacePolicing::PolicerPktSizeAdjProfileName("adj-a"));

   // The compound keys get members that differ from one another where their types allow it, so
   // that swapped or dropped parts change the text.
   key("Qos::TxQueue", TxQueue{TxQueueId(3), QueueType::multicast_});
   key("Qos::CosDeiPair", CosDeiPair{Cos(2), Dei(1)});
   key("Qos::TcDpPair", TcDpPair{TrafficClass(4), DropPrecedence(2)});
   key("Qos::IntfPairKey", IntfPairKey{Plexa::IntfId("Ethernet2"), Plexa::IntfId("Port-Channel7")});
   key("Qos::ServicePolicyKey",
       ServicePolicyKey{MapType::mapQos_, Direction::directionOutput_, "pmap:a"});
   key("Qos::CounterKey", CounterKey{"class:a", Direction::directionOutput_});
   key("Qos::PolicyMapHwStatusKey", PolicyMapHwStatusKey{Direction::directionOutput_, "pmap:b"});
   // The nested policer key and the string with its "!!" parts must both come back from one key
   // text.
   key("Qos::PolicerChangeNotifieeKey",
       PolicerChangeNotifieeKey(PolicerKey(PolicerType::priorityGroupInstancePolicer_,
                                           PolicerName("pg:1"), ProfilePriority(2)),
                                "Qos!!pmap!!class"));
   key("Qos::VlanRange", VlanRange{10, 20});
   key("Qos::CosRange", CosRange{1, 3});
   key("Qos::InnerCosRange", InnerCosRange{4, 4});
   key("Qos::DscpRange", DscpRange{8, 16});
   key("Qos::MplsTrafficClassRange", MplsTrafficClassRange{0, 5});
   // The names hold a colon and a backslash, so reading the key back also covers such characters
   // inside a member. The two directions differ, which would reveal a mix-up between them.
   key("Qos::PolicyClassMapKey",
       PolicyClassMapKey("copp:policy", MapType::mapControlPlane_, Direction::directionInput_,
                         "Default", "class\\bgp", Direction::directionOutput_));
   key("Qos::PolicyClassMapTobrinIndex", PolicyClassMapTobrinIndex(77));
   key("Qos::SubIntf::IntfSchedulingGroup",
       SubIntf::IntfSchedulingGroup(Plexa::IntfId("Ethernet4"), "group:a"));
   // This key is a pointer to a request record. The round trip compares JSON, so what counts is
   // that the fields are equal, not that the record read back is the same object.
   key("InterfacePolicing::CodefRequestPtr",
       InterfacePolicing::CodefRequestPtr(Pelko::make<InterfacePolicing::CodefRequestIntfPolicer>(
           InterfacePolicing::ConfigType::configIntfPolicer_,
           InterfacePolicing::ConfigEventType::eventUpdate_, UniqueId(2.5),
           IntfPairKey{Plexa::IntfId("Ethernet5"), Plexa::IntfId("Port-Channel2")},
           InterfacePolicing::PolicerDir::policerDirOutput_, PolicerName("dedicated"),
           PolicerName("group"))));

   // Built member by member from the defaults. A member that is not assigned here keeps its
   // default and is not told apart from a lost one by the round trip.
   ShapeRate shapeRate;
   shapeRate.rate = ShapeRateVal(5000);
   shapeRate.shared = true;
   shapeRate.percent = Percent(25);
   value("Qos::ShapeRate", shapeRate);
   value("Qos::GuaranteedBw",
         GuaranteedBw{GuaranteedBwVal(3000), GuaranteedBwUnit::guaranteedBwPercent_});
   DropThreshold dropThreshold;
   dropThreshold.value = 250;
   dropThreshold.unit = DropThresholdUnit::bytes_;
   value("Qos::DropThreshold", dropThreshold);
   value("Qos::EcnDelayThreshold", EcnDelayThreshold{2, 500});
   value("Qos::LatencyThreshold", LatencyThreshold{12, QueueThresholdUnit::milliseconds_});
   value("Qos::QueueThresholdConfig",
         QueueThresholdConfig{100, 200, QueueThresholdUnit::bytes_, Percent(10), 4});
   value("Qos::BufferBasedDecnConfig",
         BufferBasedDecnConfig{300, 400, QueueThresholdUnit::microseconds_});
   value("Qos::CustomQosBufferParams", CustomQosBufferParams{1024, 65536, -2});
   value("Qos::HwTxQueue", HwTxQueue{5, TxQueue{TxQueueId(5), QueueType::unicast_}, 1});
   value("Qos::PolicerTypeInfo", PolicerTypeInfo(PolicerType::profilePolicer_,
                                                 PolicerName("profile-a"), ProfilePriority(1)));

   value("Pfc::WatchdogAction", Pfc::WatchdogAction::drop);
   value("Pfc::WatchdogRecoveryConfig", Pfc::WatchdogRecoveryConfig{5.0, true});
   Pfc::PortTimerConfig timers;
   timers.usePortTimerValues = true;
   timers.timeout = 0.5;
   value("Pfc::PortTimerConfig", timers);
   key("Interface::EthSpeed", Interface::EthSpeed::speed100Gbps);
   value("Acl::Ecn", Acl::Ecn::ce);
}

Samples const& samples() {
   // Built on the first call and shared by all later ones, so the conversions to JSON and key text
   // run once for the whole test program.
   static Samples const s;
   return s;
}

bool isModelType(std::string_view name) {
   // The registry may hold types of other namespaces too. The prefix limits the round trip to the
   // model's own.
   return name.starts_with("Qos::") || name.starts_with("InterfacePolicing::");
}

// Creation arguments appear among the attributes without an id.
bool isArg(Kiv::AttrInfo const& a) {
   return a.id == 0;
}

bool isEntityArg(Kiv::AttrInfo const& a) {
   // Creation arguments that point to another entity are recognised by the spelling of their value
   // type. They have no JSON value to sample, so fill() leaves them out.
   return isArg(a) && std::string_view(a.valueType).starts_with("Pelko::Ptr<");
}

// Builds the JSON of an entity of type `t` with every attribute set. The
// first creation argument of a collection entry is its key.
class Filler {
public:
   // Walks the attributes in the order the type lists them and recurses into contained entities.
   // `keyValue` is null for a top-level entity. For a collection entry it is the key the entry is
   // stored under, which the entry's first creation argument has to repeat.
   json fill(Kiv::TypeInfo const& t, json const* keyValue = nullptr) {
      json out = json::object();
      bool keyDone = false;
      for (auto const& a : t.allAttrs()) {
         // Only the first argument takes the key. Any further one falls through and gets the
         // sample of its own type.
         if (isArg(a) && keyValue && !keyDone) {
            out[a.name] = *keyValue;
            keyDone = true;
            continue;
         }
         // References and entity arguments are written as a name, never read.
         if (a.kind == Kiv::AttrKind::ref || isEntityArg(a)) continue;
         // An attribute named "entry" with string keys gets one element that states its own type
         // next to its value. The type to build is thus taken from the JSON and not from the
         // declared value type, so attr() is bypassed.
         if (std::string_view(a.name) == "entry" &&
             std::string_view(a.keyType) == "Pelko::String") {
            out["sampleEntry"] = {{"type", "Qos::HwCounter"}, {"value", json::object()}};
            continue;
         }
         // The name is on the path while attr() runs, so a failure deep in a nested entity is
         // reported with its full position.
         at(a.name, [&] { out[a.name] = attr(a); });
      }
      return out;
   }

private:
   // Chooses the JSON shape by the kind of attribute: a bare value, an object with one entry, an
   // array with one element, or a nested object built by fill().
   json attr(Kiv::AttrInfo const& a) {
      switch (a.kind) {
         case Kiv::AttrKind::value:
         case Kiv::AttrKind::counter:
         case Kiv::AttrKind::optional:
            return sample(a.valueType).value;
         case Kiv::AttrKind::table:
         case Kiv::AttrKind::ordered:
         case Kiv::AttrKind::hashed:
            // The JSON library reads a braced list of pairs that start with a string as an object,
            // so this is {"key text": value} and not an array.
            return {{keyText(a.keyType), sample(a.valueType).value}};
         case Kiv::AttrKind::set:
            // A set has no values to map to, so its keys are listed in their JSON form and need no
            // key text.
            return json::array({sample(a.keyType).value});
         case Kiv::AttrKind::entities: {
            // The same sample is used twice: as text it names the entry, and as JSON it fills the
            // entry's key argument. If the two differed, the entry would sit under one key and
            // claim another.
            json key = sample(a.keyType).value;
            return {{keyText(a.keyType), fill(child(a.valueType), &key)}};
         }
         case Kiv::AttrKind::entity:
            return fill(child(a.valueType));
         // fill() skips references before it gets here, so this case just ends in the null below.
         case Kiv::AttrKind::ref:
            break;
      }
      return nullptr;
   }

   // A missing sample is recorded as a failure without stopping, so one run reports all the types
   // that lack one. The empty result stands in as JSON null.
   Sample sample(std::string const& type) {
      if (auto const* s = samples().find(type)) return *s;
      ADD_FAILURE() << path() << ": no sample of " << type;
      return {};
   }

   std::string keyText(std::string const& type) {
      auto s = sample(type);
      // Also reached after sample() has found nothing, in which case both failures are recorded
      // for the same path.
      if (s.keyText.empty()) ADD_FAILURE() << path() << ": no key text of " << type;
      return s.keyText;
   }

   Kiv::TypeInfo const& child(std::string const& type) {
      auto const* t = Kiv::TypeRegistry::instance().find(type);
      // Without the type's description there is nothing to fill, so this throws. The test catches
      // it, notes it against the model type at hand and goes on with the next.
      if (!t) throw std::runtime_error("unregistered nested type " + type);
      return *t;
   }

   // Keeps path_ in step with the nesting. If `fn` throws, the name is not taken off again. This
   // does no harm because the test makes a new Filler for each type.
   template <class Fn>
   void at(std::string const& name, Fn&& fn) {
      path_.push_back(name);
      fn();
      path_.pop_back();
   }

   // Joins the names from the outermost attribute inwards with slashes, for use in failure
   // messages.
   std::string path() const {
      std::string p;
      for (auto const& n : path_) p += (p.empty() ? "" : "/") + n;
      return p;
   }

   std::vector<std::string> path_;
};

// Makes a fresh entity on each call, so nothing carries over between rounds. An empty object as
// input yields the defaults as they are written out.
json written(Kiv::TypeInfo const& t, json const& in) {
   auto e = Kiv::TypeRegistry::instance().create(t.name, "sample");
   if (!e) throw std::runtime_error("not made by type name");
   // Compares addresses, not names: the entity must report the very description that the registry
   // listed.
   if (e->typeInfo() != &t) throw std::runtime_error("made with another type");
   Kiv::entityFromJson(*e, in);
   // The JSON form wraps the attributes in an outer object. Just the "value" part has the shape of
   // the input and can be compared with it.
   return Kiv::entityToJson(*e)["value"];
}

TEST(EntityRoundTrip, EveryModelTypeReadsBackWhatItWrites) {
   int types = 0;
   for (auto const* t : Kiv::TypeRegistry::instance().types()) {
      if (!isModelType(t->name)) continue;
      // Counted so that the check at the end can tell a clean run from one in which the loop found
      // nothing to test.
      ++types;
      SCOPED_TRACE(t->name);
      try {
         json in = Filler().fill(*t);
         // A sample equal to the default would prove nothing.
         json fresh = written(*t, json::object());
         // An attribute that the fresh entity does not write counts as null, which differs from
         // any real sample. A match means the sample equals the default, and a lost value could
         // then go unnoticed.
         for (auto const& [attr, value] : in.items())
            EXPECT_NE(fresh.contains(attr) ? fresh[attr] : json(), value) << attr;
         json out = written(*t, in);
         // Equal to the input: every attribute kept its value.
         EXPECT_EQ(out, in);
         // Feeds the written form back in. As the check before it does not stop the test, this
         // still tells whether the output is stable when it differs from the input.
         EXPECT_EQ(written(*t, out), out);
      } catch (std::exception const& e) {
         ADD_FAILURE() << e.what();
      }
   }
   EXPECT_GT(types, 0) << "no model type is registered";
}

// The round trip visits registered types only, so a top-level type that dropped out of the
// registry would pass there unseen. Naming the types here closes that gap.
TEST(EntityRoundTrip, TopLevelTypesAreRegistered) {
   for (char const* name : {"Qos::Config",
                            "Qos::Input::Config",
                            "Qos::Status",
                            "Qos::HwStatus",
                            "Qos::HwConfig",
                            "Qos::CounterConfig",
                            "Qos::Shadow",
                            "Qos::TmMapping",
                            "Qos::SliceHwStatus",
                            "Qos::AclSliceHwStatus",
                            "Qos::InterfacePolicingHwStatus",
                            "Qos::AclHwStatus",
                            "Qos::CoppCounterWriterConfig",
                            "Qos::IntfToLagMap",
                            "Qos::LagPortToLagSubIntfNumMap",
                            "Qos::IntfToSubIntfNumMapping",
                            "Qos::QosAclConfig",
                            "Qos::GlobalConfig",
                            "InterfacePolicing::IntfPolicingCodefConfig",
                            "InterfacePolicing::IntfPolicingCodefStatus"})
      EXPECT_NE(Kiv::TypeRegistry::instance().find(name), nullptr) << name;
}

// The interface-policing handshake keys requests by identity: two records
// with equal fields are two entries, walked in the order they were made.
TEST(EntityRoundTrip, RequestSetsHoldRecordsByIdentityInCreationOrder) {
   using namespace InterfacePolicing;
   // Every call allocates a new record with the same fields, so the results differ in identity
   // alone.
   auto make = [] {
      return CodefRequestPtr(Pelko::make<CodefRequestProfile>(
          ConfigType::configProfile_, ConfigEventType::eventUpdate_, Qos::UniqueId(1.0),
          PolicerName("profile-a")));
   };
   auto config = IntfPolicingCodefConfig::IntfPolicingCodefConfigIs("codefConfig");
   // The names are crossed on purpose: `second` is made first but inserted last. An order by
   // insertion would give `first`, `second`, and the test expects the reverse.
   auto second = make();
   auto first = make();
   config->requestIs(first);
   config->requestIs(second);
   // Inserting a record that is already held adds nothing, so the size stays at two.
   config->requestIs(first);
   ASSERT_EQ(config->requestSize(), 2u);
   // `second` was made before `first`.
   EXPECT_EQ(*config->requestFirstKey(), second);
   EXPECT_EQ(*config->requestNextKey(second), first);
   // Deleting one record must leave the other although all their fields are equal. A set that
   // compared contents would lose both.
   config->requestDel(second);
   EXPECT_FALSE(config->request(second));
   EXPECT_TRUE(config->request(first));
}

}  // namespace
