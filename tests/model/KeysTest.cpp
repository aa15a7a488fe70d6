// Keys: total order, equality with hash, and the collection-key text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Qos/Types.h"
#include "platform/Kiv/Collections.h"
#include "platform/Kiv/KeyText.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// `keys` must be given in strictly ascending order: checks the order both
// ways, that equal copies hash alike, and that the text form reads back.
template <class K>
void expectWellBehavedKeys(std::vector<K> const& keys) {
   // The inner loop starts at i + 1, so every pair is compared once and not just neighbours: a row
   // that is repeated or out of place fails, and so does an order that is not transitive. With an
   // empty list nothing is checked.
   for (std::size_t i = 0; i < keys.size(); ++i) {
      K copy = keys[i];
      EXPECT_EQ(copy, keys[i]);
      EXPECT_TRUE(copy.isEq(keys[i]));
      EXPECT_EQ(std::hash<K>()(copy), std::hash<K>()(keys[i]));
      std::string text = Kiv::keyToText(keys[i]);
      EXPECT_EQ(Kiv::keyFromText<K>(text), keys[i]) << text;
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
         EXPECT_LT(keys[i], keys[j]) << i << " " << j;
         EXPECT_NE(keys[i], keys[j]);
         // Two different keys must never share a text, or keyFromText could not give both of them
         // back.
         EXPECT_NE(text, Kiv::keyToText(keys[j]));
      }
   }
}

using Qos::Direction;
using Qos::MapType;
using PT = InterfacePolicing::PolicerType;

TEST(Keys, ServicePolicyKeyOrdersByTypeDirectionName) {
   // The rows show which field outranks which. The default-made key is first, with the text
   // "0:0:". Output with "a" comes after input with "copp-system-policy", so direction outranks
   // name, and mapPdp_ with an empty name comes last, so type outranks both.
   expectWellBehavedKeys<Qos::ServicePolicyKey>({
       {},
       {MapType::mapControlPlane_, Direction::directionInput_, "copp-system-policy"},
       {MapType::mapControlPlane_, Direction::directionOutput_, "a"},
       {MapType::mapQos_, Direction::directionInput_, "a"},
       {MapType::mapQos_, Direction::directionInput_, "b:with:colons"},
       {MapType::mapPdp_, Direction::directionInput_, ""},
   });
}

TEST(Keys, OtherKeysAreTotallyOrdered) {
   // The queue type breaks a tie between equal ids, and a default-made id sorts after the real
   // ones.
   expectWellBehavedKeys<Qos::TxQueue>(
       {{0}, {0, Qos::QueueType::multicast_}, {3}, {Qos::TxQueueId()}});
   // An empty first name sorts before any other, so keys holding just the second name come first.
   // The last row must also get a different text from the second one, though both hold the single
   // name Port-Channel1.
   expectWellBehavedKeys<Qos::IntfPairKey>({
       {},
       {{}, "Port-Channel1"},
       {{}, "Port-Channel1.10"},
       {"Ethernet1", {}},
       {"Ethernet1", "Port-Channel1"},
       {"Ethernet1.5", {}},
       {"Ethernet2", "Port-Channel1.10"},
       {"Port-Channel1", {}},  // not a form in use, yet it must read back
   });
   // The name outranks the direction here: "c1" with output still comes before "c:2" with input,
   // as '1' is below ':' in ASCII.
   expectWellBehavedKeys<Qos::CounterKey>({{"", Direction::directionInput_},
                                           {"c1", Direction::directionInput_},
                                           {"c1", Direction::directionOutput_},
                                           {"c:2", Direction::directionInput_}});
   // Here it is the other way round: direction outranks name, so an empty name with output comes
   // last.
   expectWellBehavedKeys<Qos::PolicyMapHwStatusKey>(
       {{Direction::directionInput_, "pm"}, {Direction::directionOutput_, ""}});
   // The default-made pair is last because its parts hold their invalid values, 8 and 2, which lie
   // above the usable ones.
   expectWellBehavedKeys<Qos::CosDeiPair>({{0, 0}, {0, 1}, {7, 1}, {}});
   expectWellBehavedKeys<Qos::TcDpPair>({{0, 0}, {5, 2}, {}});
   // The last two rows differ in priority alone, so priority has to take part in the order, in
   // equality and in the text.
   expectWellBehavedKeys<Qos::PolicerKey>({{},
                                           {PT::profilePolicer_, "p:1"},
                                           {PT::priorityGroupInstancePolicer_, "g", 1},
                                           {PT::priorityGroupInstancePolicer_, "g", 2}});
   // Both the policer name and the client name may contain colons. Joined plainly, "p:x" with "y"
   // and "p" with "x:y" would look the same, which is why the text carries the length of the
   // policer name.
   expectWellBehavedKeys<Qos::PolicerChangeNotifieeKey>({
       {},
       {{PT::profilePolicer_, "p"}, "mapQos!!pm!!c"},
       {{PT::profilePolicer_, "p"}, "mapQos!!pm!!d"},
       {{PT::profilePolicer_, "p:x"}, "y"},
       {{PT::profilePolicer_, "p:x:y"}, ""},
   });
}

TEST(Keys, PolicerKeyPriorityIsSetAfterwards) {
   Qos::PolicerKey k(PT::priorityGroupInstancePolicer_, "pg1");
   // The constructor with two arguments leaves the priority invalid, so such a key is not complete
   // until setPriority is called; the priority is part of both order and text.
   EXPECT_EQ(k.priority(), Qos::ProfilePriority::invalid());
   k.setPriority(3);
   EXPECT_EQ(k.priority(), Qos::ProfilePriority(3));
   EXPECT_EQ(Kiv::keyToText(k), "3:3:pg1");
   Qos::PolicerChangeNotifieeKey n;
   EXPECT_EQ(n.policerKey().policerType(), PT::defaultPolicer_);
   EXPECT_EQ(n.policerKey().policerName(), "");
   EXPECT_EQ(n.clientName(), "");
}

TEST(ServicePolicyKey, TextForm) {
   Qos::ServicePolicyKey k{MapType::mapQos_, Direction::directionOutput_, "pm:1"};
   // The name is the last field and takes the rest of the text, so its colon needs no escape:
   // "1:1:pm:1" reads as type 1, direction 1, name "pm:1".
   EXPECT_EQ(Kiv::keyToText(k), "1:1:pm:1");
   EXPECT_EQ(fmt::format("{}", k), "1:1:pm:1");
   EXPECT_EQ(Qos::ServicePolicyKey::fromText("1:1:pm:1"), k);
   EXPECT_EQ(Qos::ServicePolicyKey::fromText("0:0:"), Qos::ServicePolicyKey());

   // "1:0" fails for want of the second colon, while "0:0:" above is complete with an empty name.
   // Numbers must be bare digits, so a leading space is refused too.
   for (char const* bad : {"", "1", "1:0", "x:0:pm", "1:y:pm", " 1:0:pm"})
      EXPECT_THROW(Qos::ServicePolicyKey::fromText(bad), Kiv::KeyTextError) << bad;
   // 256 is a readable number but too large for the type, so the error is the range error that
   // names the type and not KeyTextError.
   EXPECT_THAT([] { Qos::ServicePolicyKey::fromText("256:0:pm"); },
               ThrowsMessage<Pelko::RangeException>(HasSubstr("Qos::MapType")));
}

TEST(Keys, BadTextIsRefused) {
   // The colon announces a queue type that does not follow. A bare "3" is complete and leaves the
   // queue type at its default.
   EXPECT_THROW(Kiv::keyFromText<Qos::TxQueue>("3:"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::keyFromText<Qos::TxQueue>("17"), Pelko::RangeException);
   EXPECT_EQ(Kiv::keyFromText<Qos::TxQueue>("3"), Qos::TxQueue{3});
   // 16 is an accepted traffic class, being the invalid value, so what is refused here is the
   // missing second part. In "17:0" the form is right and the number is beyond the range.
   EXPECT_THROW(Kiv::keyFromText<Qos::TcDpPair>("16"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::keyFromText<Qos::TcDpPair>("17:0"), Pelko::RangeException);
   EXPECT_THROW(Kiv::keyFromText<Qos::Dscp>("65"), Pelko::RangeException);
   EXPECT_THROW(Kiv::keyFromText<Qos::Dscp>("6a"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::keyFromText<Qos::MapType>("x"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::keyFromText<Qos::IntfPairKey>("Ethernet1:Bogus"), Pelko::RangeException);
   // The name length must fit what follows it.
   EXPECT_THROW(Kiv::keyFromText<Qos::PolicerChangeNotifieeKey>("1:0:9:p:c"), Kiv::KeyTextError);
   // A length of 1 takes "p" as the policer name; the next character must then be the colon before
   // the client name, but it is "x".
   EXPECT_THROW(Kiv::keyFromText<Qos::PolicerChangeNotifieeKey>("1:0:1:px"), Kiv::KeyTextError);
}

TEST(Keys, IntfPairKeyTextForms) {
   EXPECT_EQ(Kiv::keyToText(Qos::IntfPairKey{"Ethernet1", {}}), "Ethernet1");
   // With one side empty there is no colon in the text, so reading has to tell from the interface
   // name itself which side it belongs to.
   EXPECT_EQ(Kiv::keyToText(Qos::IntfPairKey{{}, "Port-Channel1"}), "Port-Channel1");
   EXPECT_EQ(Kiv::keyToText(Qos::IntfPairKey{"Ethernet1", "Port-Channel1.10"}),
             "Ethernet1:Port-Channel1.10");
   EXPECT_EQ(Kiv::keyToText(Qos::IntfPairKey{}), "");
}

TEST(Keys, WorkInOrderedAndHashedCollections) {
   Kiv::OrderedColl<Qos::ServicePolicyKey, int> ordered;
   Kiv::HashedColl<Qos::ServicePolicyKey, int> hashed;
   Qos::ServicePolicyKey b{MapType::mapQos_, Direction::directionInput_, "b"};
   Qos::ServicePolicyKey a{MapType::mapQos_, Direction::directionInput_, "a"};
   // b goes in before a on purpose, so that key order and insertion order give different first
   // keys below.
   for (auto* k : {&b, &a}) {
      ordered.set(*k, 1);
      hashed.set(*k, 1);
   }
   EXPECT_EQ(*ordered.firstKey(), a);
   EXPECT_EQ(*hashed.firstKey(), b);
   // The lookup uses a newly built key, so it can succeed only through hash and equality by value.
   // The next lookup changes just the type and must find nothing.
   EXPECT_NE(hashed.find(Qos::ServicePolicyKey{MapType::mapQos_, Direction::directionInput_, "a"}),
             nullptr);
   EXPECT_EQ(hashed.find(Qos::ServicePolicyKey{MapType::mapPdp_, Direction::directionInput_, "a"}),
             nullptr);
}

}  // namespace
