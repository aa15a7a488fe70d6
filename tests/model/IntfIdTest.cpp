// Interface identifiers: the one text form, natural order and the
// classification the agent relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/Qos/IntfClassification.h"
#include "platform/Plexa/IntfId.h"
#include "platform/Plexa/IntfIdJson.h"

namespace {

using Plexa::IntfId;
using Kind = Plexa::IntfId::Kind;

// One row of expectations. For a name that is not a sub-interface, `parent` repeats the name
// itself, and the two sub-interface numbers are 0.
struct Classified {
   char const* name;
   Kind kind;
   bool sub;
   char const* parent;
   bool lag;
   bool peer;
   bool fabric;
   unsigned ethSub;
   unsigned lagSub;
   char const* shortName;
};

class Classification : public testing::TestWithParam<Classified> {};

TEST_P(Classification, OfEachKindOfName) {
   // Each row runs every query, including those meant for another kind of interface.
   // Port-Channel1.10, for instance, has to give 0 as its Ethernet sub-interface and 10 as its
   // port-channel one, and it still counts as a LAG port.
   auto const& c = GetParam();
   IntfId id(c.name);
   EXPECT_EQ(id.stringValue(), c.name);
   EXPECT_EQ(id.kind(), c.kind);
   EXPECT_EQ(Plexa::SubIntfId::isSubIntfId(id), c.sub);
   EXPECT_EQ(Plexa::SubIntfId::parentIntfId(id), IntfId(c.parent));
   EXPECT_EQ(Qos::isLagPort(id), c.lag);
   EXPECT_EQ(Qos::isPeerEthernet(id), c.peer);
   EXPECT_EQ(Plexa::FabricIntfId::isFabricIntfId(id), c.fabric);
   EXPECT_EQ(Plexa::EthIntfId::subIntf(id), c.ethSub);
   EXPECT_EQ(Plexa::PortChannelIntfId::subIntf(id), c.lagSub);
   EXPECT_EQ(id.shortName(), c.shortName);
}

// The empty name is a valid identifier of kind none. 65535 is the highest sub-interface number,
// and the refused names below contain the next one.
INSTANTIATE_TEST_SUITE_P(Names, Classification,
                         testing::Values(
                             //         name                kind               sub    parent lag
                             //         peer fabric ethSub lagSub short
                             Classified{"", Kind::none, false, "", false, false, false, 0, 0, ""},
                             Classified{"Ethernet1", Kind::ethernet, false, "Ethernet1", false,
                                        false, false, 0, 0, "Et1"},
                             Classified{"Ethernet3/1/4", Kind::ethernet, false, "Ethernet3/1/4",
                                        false, false, false, 0, 0, "Et3/1/4"},
                             Classified{"Ethernet1.10", Kind::ethernet, true, "Ethernet1", false,
                                        false, false, 10, 0, "Et1.10"},
                             Classified{"Ethernet2/1.65535", Kind::ethernet, true, "Ethernet2/1",
                                        false, false, false, 65535, 0, "Et2/1.65535"},
                             Classified{"Port-Channel1", Kind::portChannel, false, "Port-Channel1",
                                        true, false, false, 0, 0, "Po1"},
                             Classified{"Port-Channel1.10", Kind::portChannel, true,
                                        "Port-Channel1", true, false, false, 0, 10, "Po1.10"},
                             Classified{"PeerEthernet7", Kind::peerEthernet, false, "PeerEthernet7",
                                        false, true, false, 0, 0, "PEt7"},
                             Classified{"Fabric1/2", Kind::fabric, false, "Fabric1/2", false, false,
                                        true, 0, 0, "Fa1/2"}));

// The names break one rule each: a number is required, without leading zeros, with up to three
// parts for Ethernet and one for a port channel. Sub-interfaces run from 1 to 65535 and exist
// neither for peer Ethernet nor for fabric names. Letter case matters, and trailing characters are
// not ignored.
TEST(IntfId, MalformedNamesAreRefused) {
   for (char const* bad :
        {"Ethernet", "ethernet1", "Ethernet01", "Ethernet1/", "Ethernet1/2/3/4", "Ethernet1.0",
         "Ethernet1.65536", "Ethernet1.", "Ethernet1.2.3", "Ethernet1 ", "Port-Channel1/2",
         "PeerEthernet1.1", "Fabric1.1", "Vlan10", "1", "Ethernet1x", "Ethernet1234567"})
      EXPECT_THROW(IntfId{bad}, Pelko::RangeException) << bad;
}

TEST(IntfId, HandleInitializedReplacesTheWholeIdentifier) {
   IntfId id("Ethernet1.5");
   id.handleInitialized("Port-Channel2");
   EXPECT_EQ(id, IntfId("Port-Channel2"));
   // The 5 of the earlier Ethernet1.5 must not survive into the new identifier.
   EXPECT_EQ(id.subIntfNum(), 0);
   // An empty name is accepted and resets the identifier to the default one.
   id.handleInitialized("");
   EXPECT_TRUE(id.empty());
   EXPECT_EQ(id, IntfId());
   // A refused name leaves the identifier as it was.
   id.handleInitialized("Ethernet4");
   EXPECT_THROW(id.handleInitialized("Ethernet4/"), Pelko::RangeException);
   EXPECT_EQ(id, IntfId("Ethernet4"));
}

TEST(IntfId, OrdersNaturallyByKindNumbersAndSubInterface) {
   // Numbers compare as numbers, so Ethernet2 comes before Ethernet10. The sub-interface counts
   // only after the port numbers, which puts Ethernet1.10 before Ethernet1/1. Kinds follow their
   // own order and not the alphabet, as Fabric1 comes last.
   std::vector<std::string> expected = {
       "",           "Ethernet1",     "Ethernet1.2",    "Ethernet1.10",  "Ethernet1/1", "Ethernet2",
       "Ethernet10", "Port-Channel2", "Port-Channel10", "PeerEthernet1", "Fabric1"};
   // Starts in exactly the reverse order, so the sort cannot pass by leaving things as they are.
   std::vector<IntfId> ids(expected.rbegin(), expected.rend());
   std::sort(ids.begin(), ids.end());
   std::vector<std::string> names;
   for (auto const& id : ids) names.push_back(id.stringValue());
   EXPECT_EQ(names, expected);
   std::set<IntfId> unique(ids.begin(), ids.end());
   // The set drops elements that the ordering holds to be equivalent. Equal sizes show that no two
   // of these names are.
   EXPECT_EQ(unique.size(), ids.size());
   // Two identifiers built separately from one name must hash alike, or lookups in hashed
   // collections would miss.
   EXPECT_EQ(std::hash<IntfId>()(IntfId("Ethernet1")), std::hash<IntfId>()(IntfId("Ethernet1")));
}

TEST(IntfId, MakeSubIntf) {
   EXPECT_EQ(Plexa::EthIntfId::makeSubIntf("Ethernet3/1", 7), IntfId("Ethernet3/1.7"));
   EXPECT_EQ(Plexa::PortChannelIntfId::makeSubIntf("Port-Channel1", 10),
             IntfId("Port-Channel1.10"));
   // The parent has to be of the matching kind and must not be a sub-interface already. The number
   // is held to 1 to 65535, and both neighbours of that range are tried.
   EXPECT_THROW(Plexa::EthIntfId::makeSubIntf("Port-Channel1", 1), Pelko::RangeException);
   EXPECT_THROW(Plexa::EthIntfId::makeSubIntf("Ethernet1.2", 1), Pelko::RangeException);
   EXPECT_THROW(Plexa::EthIntfId::makeSubIntf("Ethernet1", 0), Pelko::RangeException);
   EXPECT_THROW(Plexa::EthIntfId::makeSubIntf("Ethernet1", 65536), Pelko::RangeException);
}

TEST(IntfId, JsonTraceAndKeyForms) {
   nlohmann::json j = IntfId("Ethernet1.10");
   EXPECT_EQ(j, "Ethernet1.10");
   EXPECT_EQ(j.get<IntfId>(), IntfId("Ethernet1.10"));
   // A JSON value of the wrong type fails in the JSON library, while a string that is no valid
   // name fails in the identifier's own check, hence the two exception types.
   EXPECT_THROW(nlohmann::json(5).get<IntfId>(), nlohmann::json::type_error);
   EXPECT_THROW(nlohmann::json("Ethernet").get<IntfId>(), Pelko::RangeException);
   Plexa::SubIntfId sub("Ethernet1.10");
   EXPECT_EQ(fmt::format("[{}] [{}]", IntfId("Port-Channel1"), sub),
             "[Port-Channel1] [Ethernet1.10]");
}

TEST(IntfPair, NameIsStableAndDistinctPerPair) {
   // The same interface appears alone on either side: Ethernet1 as first and as second member, and
   // Port-Channel1 likewise. These are different pairs and need different names. The pair with
   // both sides empty needs one of its own as well.
   std::vector<Qos::IntfPairKey> pairs = {{},
                                          {"Ethernet1", {}},
                                          {{}, "Port-Channel1"},
                                          {"Ethernet1", "Port-Channel1"},
                                          {"Ethernet1", "Port-Channel1.10"},
                                          {"Port-Channel1", {}},
                                          {{}, "Ethernet1"}};
   std::set<std::string> names;
   for (auto const& p : pairs) {
      // The copy is a separate object, so equal names show that the name depends on the pair's
      // contents alone.
      EXPECT_EQ(Qos::getIntfNameFromIntfPair(p), Qos::getIntfNameFromIntfPair(Qos::IntfPairKey(p)));
      names.insert(Qos::getIntfNameFromIntfPair(p));
   }
   EXPECT_EQ(names.size(), pairs.size());
   // An interface alone on its usual side, Ethernet first and port channel second, gives its plain
   // name. The swapped pairs above must therefore be spelled in some other way.
   EXPECT_EQ(Qos::getIntfNameFromIntfPair({"Ethernet1", {}}), "Ethernet1");
   EXPECT_EQ(Qos::getIntfNameFromIntfPair({{}, "Port-Channel1"}), "Port-Channel1");
}

}  // namespace
