// The output key types: equality, order, hash, the default key and the
// attribute text form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/MapStatus/QosMapStatusSm.h"
#include "platform/Kiv/KeyText.h"

namespace {

using Key = Qos::Agent::QosMapStatusSm::DscpToTcMapConfigQosMapToIdIdOutputKeyType;
using QosLib::QosMap;
using QosLib::QosMapType;

// Checks that the two validity flags are as much a part of a key as its map and name: they count
// in equality, order, hash and text, and the same default parts test false or true depending on
// them. This helper takes the key by value and returns a changed copy, so the tests can build flag
// combinations inside an expression.
Key flags(Key k, bool k0Valid, bool k1Valid) {
   k.k0Valid = k0Valid;
   k.k1Valid = k1Valid;
   return k;
}

TEST(OutputKey, OrdersByMapThenNameThenFlagsUnsetFirst) {
   QosMap const a("a", QosMapType::dscpToTc), b("b", QosMapType::dscpToTc);
   // The map type outranks the map name: the default map, type 0, comes before a and b, and a of
   // type expToTc comes after b of type dscpToTc. The third and fourth keys differ in a flag
   // alone.
   std::vector<Key> const ascending{
       flags(Key(QosMap(), ""), false, false),
       Key(QosMap(), "Ethernet1"),
       flags(Key(a, "Ethernet1"), false, true),
       Key(a, "Ethernet1"),
       Key(a, "Ethernet2"),
       Key(b, ""),
       Key(QosMap("a", QosMapType::expToTc), "Ethernet1"),
   };
   for (std::size_t i = 0; i < ascending.size(); ++i)
      for (std::size_t j = 0; j < ascending.size(); ++j) {
         EXPECT_EQ(ascending[i] < ascending[j], i < j) << i << " " << j;
         EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " " << j;
         EXPECT_EQ(Key::isEq(&ascending[i], &ascending[j]), i == j);
      }
   EXPECT_EQ(std::hash<Key>()(Key(a, "x")), std::hash<Key>()(Key(a, "x")));
   EXPECT_NE(Key(a, "x").hash(0), flags(Key(a, "x"), true, false).hash(0));
}

TEST(OutputKey, TheDefaultKeyIsFalseAndValidateSetsBothParts) {
   EXPECT_FALSE(Key());
   EXPECT_TRUE(Key(QosMap(), ""));
   Key k = flags(Key(QosMap(), ""), false, false);
   EXPECT_FALSE(k);
   k.validate();
   EXPECT_TRUE(k.k0Valid && k.k1Valid);
}

TEST(OutputKey, TextReadsBackWhatItWritesWhateverTheNamesHold) {
   // Each part is written behind its length, so a comma or parenthesis inside a name cannot end
   // it: the map text 5:a,b) has six characters and becomes 6:5:a,b).
   for (Key const& k : {Key(), Key(QosMap("a,b)", QosMapType::dscpToTc), "Ethernet1"),
                        flags(Key(QosMap("", QosMapType::cosToTc), "1:x,0)"), true, false)}) {
      std::string const text = k.text();
      Kiv::CharRange in(text);
      EXPECT_EQ(Key(in), k) << text;
      EXPECT_TRUE(in.empty());
   }
   EXPECT_EQ(Key().text(),
             "Qos::Agent::QosMapStatusSm::DscpToTcMapConfigQosMapToIdIdOutputKeyType(13:0:default-"
             "map,0:,0,0)");
   // In turn: another key type's name, a flag that is neither 0 nor 1, a map part without a type,
   // and a text that ends before the second flag.
   for (std::string const bad :
        {"Qos::Agent::QosMapStatusSm::CosToTcMapConfigQosMapToIdIdOutputKeyType(13:0:default-map,"
         "0:,0,0)",
         "Qos::Agent::QosMapStatusSm::DscpToTcMapConfigQosMapToIdIdOutputKeyType(13:0:default-map,"
         "0:,2,0)",
         "Qos::Agent::QosMapStatusSm::DscpToTcMapConfigQosMapToIdIdOutputKeyType(3:abc,0:,0,0)",
         "Qos::Agent::QosMapStatusSm::DscpToTcMapConfigQosMapToIdIdOutputKeyType(13:0:default-map,"
         "0:,0"}) {
      Kiv::CharRange in(bad);
      EXPECT_THROW(Key{in}, Kiv::KeyTextError) << bad;
   }
}

}  // namespace
