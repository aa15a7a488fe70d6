// Dumps: which entities a prefix takes, and that a dump reads back as a
// state giving the same dump.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/Dump.h"
#include "host/InputError.h"
#include "host/KnownPaths.h"
#include "host/StateFile.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Stage/StageEntities.h"

namespace {

// The keys come out in the order the dump iterates them. nlohmann::json keeps object keys sorted
// by byte unless told otherwise, so the expected lists here are written in sorted order, whatever
// order the prefixes were given in.
std::vector<std::string> pathsOf(nlohmann::json const& dump) {
   std::vector<std::string> out;
   for (auto const& [path, _] : dump.items()) out.push_back(path);
   return out;
}

// Goes from JSON through entitiesFromState to entityIs, with an empty root path and cell 0. An
// entry that the known paths refuse throws here, before anything is dumped.
Pelko::Ptr<Vantor::EntityManager> managerOf(nlohmann::json const& state) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   for (auto const& [path, e] : Host::entitiesFromState(state, "s.json", Host::KnownPaths("", 0)))
      em->entityIs(path, e);
   return em;
}

TEST(Dump, PrefixTakesWholeSegmentsAndDirectoryEntries) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   em->entityIs("qos/status", Qos::Status::StatusIs("status"));
   em->entityIs("qos/statusExtra", Kiv::Dir::DirIs("statusExtra"));
   em->entityIs("qos/config", Qos::Config::ConfigIs("config"));
   // The directory is registered before the entry below it. The cli entity then becomes an entry
   // of this directory, which is why the dump of "qos" further down lists four paths although five
   // entities were placed.
   em->entityIs("qos/input/config", Kiv::Dir::DirIs("config"));
   em->entityIs("qos/input/config/cli", Qos::Input::Config::ConfigIs("cli"));

   // "qos/statusExtra" starts with the same characters as the prefix, but no slash follows them,
   // so it must stay out.
   EXPECT_EQ(pathsOf(Host::dumpState(*em, {"qos/status"})), std::vector<std::string>{"qos/status"});
   EXPECT_EQ(pathsOf(Host::dumpState(*em, {"qos/input/config/cli", "qos/config"})),
             (std::vector<std::string>{"qos/config", "qos/input/config/cli"}))
       << "sorted by path; an entry found by its own path";
   EXPECT_EQ(pathsOf(Host::dumpState(*em, {"qos"})),
             (std::vector<std::string>{"qos/config", "qos/input/config", "qos/status",
                                       "qos/statusExtra"}))
       << "entries come inside their directory";
   try {
      // The first prefix does match an entity. The call must still throw for the second one, so a
      // misspelt prefix is not hidden by a good one beside it.
      Host::dumpState(*em, {"qos/status", "qos/nothing"});
      ADD_FAILURE() << "a prefix holding nothing is refused";
   } catch (Host::InputError const& e) {
      EXPECT_STREQ(e.what(),
                   "--dump \"qos/nothing\": the state holds nothing at or below this path");
   }
}

TEST(Dump, ReadsBackAsTheSameState) {
   auto const state = nlohmann::json::parse(R"({
      "qos/input/config": {"type": "Kiv::Dir", "value": {
         "cli": {"type": "Qos::Input::Config", "value": {
            "intfConfig": {"Ethernet1/2": {"trustMode": 1}}, "dscpToTcMap": {"46": 5}}}}},
      "interface/status/eth/lag": {"type": "Interface::EthLagIntfStatusDir", "value": {
         "intfStatus": {"Port-Channel1": {"speed": 10, "member": {"Ethernet1": {"speed": 10}}}}}},
      "qos/config": {"type": "Qos::Config", "value": {
         "watchdogTimeout": "inf", "globalEcnConfig": {"minThreshold": 10, "maxThreshold": 20}}},
      "/stageAgentStatus/boot/Qos": {"type": "Stage::AgentStatus", "value": {
         "completedStep": ["QosStatusUpdate"]}}
   })");
   // The empty prefix takes the whole state. The second dump is later compared with this first one
   // and not with the input text, so the input need not be spelled the way a dump spells it.
   auto const first = Host::dumpState(*managerOf(state), {""});
   EXPECT_EQ(pathsOf(first),
             (std::vector<std::string>{"/stageAgentStatus/boot/Qos", "interface/status/eth/lag",
                                       "qos/config", "qos/input/config"}));
   // Equality of two dumps would also hold if both had lost the nested value, so one value deep
   // inside a directory entry is checked by itself.
   EXPECT_EQ(
       first["qos/input/config"]["value"]["cli"]["value"]["intfConfig"]["Ethernet1/2"]["trustMode"],
       1);
   EXPECT_EQ(Host::dumpState(*managerOf(first), {""}), first);
}

// Reads the names through the directory's own iterator and does not sort them, since the order is
// what the caller compares. The path has to hold a Kiv::Dir.
std::vector<std::string> entryNames(Vantor::EntityManager const& em, std::string const& path) {
   std::vector<std::string> out;
   em.lookup<Kiv::Dir>(path)->entityPtrIteratorConst(
       [&](std::string const& name, auto const&) { out.push_back(name); });
   return out;
}

// Inputs of equal priority go to the first in directory order: a state
// gives that order and a dump keeps it, by path or inside the directory.
TEST(Dump, DirectoryEntriesKeepTheOrderTheStateGives) {
   Host::KnownPaths const known("", 0);
   // The text goes through Host::parseState and not through nlohmann::json::parse as in the other
   // tests: a default json object sorts its keys, so alpha would come before zeta before any
   // entity existed.
   auto const load = [&](std::string const& text) {
      auto em = Vantor::EntityManager::EntityManagerIs();
      Host::placeState(
          *em, Host::entitiesFromState(Host::parseState(text, "s.json"), "s.json", known), known);
      return em;
   };
   auto const em = load(R"({
      "qos/input/config/zeta": {"type": "Qos::Input::Config", "value": {"configPriority": 1}},
      "qos/input/config/alpha": {"type": "Qos::Input::Config", "value": {"configPriority": 1}},
      "qos/hardware/acl/status/slice": {"type": "Kiv::Dir", "value": {
         "slice9": {"type": "Qos::AclSliceHwStatus"}, "slice1": {"type": "Qos::AclSliceHwStatus"}}}
   })");
   // Both lists run against alphabetical order, so a step that sorts the names anywhere along the
   // way makes the comparison fail.
   std::vector<std::string> const inputs{"zeta", "alpha"}, slices{"slice9", "slice1"};
   EXPECT_EQ(entryNames(*em, "qos/input/config"), inputs)
       << "entries by path, their directory made as the mount would";
   EXPECT_EQ(entryNames(*em, "qos/hardware/acl/status/slice"), slices);

   std::ostringstream dump;
   Host::writeState(dump, *em, {""});
   auto const again = load(dump.str());
   EXPECT_EQ(entryNames(*again, "qos/input/config"), inputs) << dump.str();
   EXPECT_EQ(entryNames(*again, "qos/hardware/acl/status/slice"), slices);
}

// The streamed dump prints what the whole tree would, text for text: nested
// entities inside nested entities, empty collections, keys that sort
// between an entity's attributes, a directory, nothing found.
TEST(Dump, StreamedTextIsTheTreesText) {
   auto const state = nlohmann::json::parse(R"({
      "qos/input/config": {"type": "Kiv::Dir", "value": {
         "cli": {"type": "Qos::Input::Config", "value": {"intfConfigPriority": 3}}}},
      "interface/status/eth/lag": {"type": "Interface::EthLagIntfStatusDir", "value": {
         "intfStatus": {"Port-Channel10": {"speed": 10, "member": {"Ethernet1": {"speed": 10}}},
                        "Port-Channel2": {"member": {}}}}},
      "qos/config": {"type": "Qos::Config", "value": {
         "intfConfig": {"Ethernet1": {"trustMode": 1, "txQueueConfig": {
                           "0:0": {"bandwidth": 30}, "7:0": {"priority": 1}}},
                        "Ethernet1.10": {}},
         "dscpToTcMap": {"46": 5}}},
      "qos/status": {"type": "Qos::Status", "value": {}}
   })");
   auto const em = managerOf(state);
   // The first list spells out its type because the loop deduces the element type from it; the
   // bare brace lists after it give nothing to deduce from. The three cases cover the whole state,
   // one entity, and two entities, where a separator must come between them.
   for (std::vector<std::string> const& prefixes :
        {std::vector<std::string>{""}, {"qos/config"}, {"qos/config", "qos/status"}}) {
      std::ostringstream streamed;
      Host::writeState(streamed, *em, prefixes);
      // dump(2) indents by two spaces, so indentation, commas and line breaks must agree as well
      // as the values.
      EXPECT_EQ(streamed.str(), Host::dumpState(*em, prefixes).dump(2)) << prefixes.front();
   }
}

}  // namespace
