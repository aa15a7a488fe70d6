// Random mutations of the examples' states and changes through the real
// qos-agent: whatever it is given, it either runs cleanly (status 0, a dump
// on stdout) or refuses the input with one short message (status 2); never
// a crash, a fatal assertion, a hang or a sanitizer report. Seeded, so a
// failure comes back on the next run; bounded in time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "tests/host/e2e/AgentProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using QosTest::shellWord;

// Values that sit at the edges of the types the inputs hold. Strings
// starting with "@raw:" are written as JSON text of their own (no JSON
// value holds them).
std::vector<Json> const edgeValues = {-1,
                                      0,
                                      1,
                                      2,
                                      3,
                                      7,
                                      9,
                                      255,
                                      256,
                                      65535,
                                      65536,
                                      4294967295LL,
                                      4294967296LL,
                                      -2147483649LL,
                                      18446744073709551615ULL,
                                      0.5,
                                      -0.5,
                                      1e308,
                                      "@raw:1e400",
                                      "@raw:-1e400",
                                      "@raw:-0",
                                      "nan",
                                      "inf",
                                      "-inf",
                                      "",
                                      "x",
                                      "Ethernet1",
                                      "Ethernet2.7",
                                      "PeerEthernet1",
                                      "Port-Channel1",
                                      "Port-Channel1.3",
                                      nullptr,
                                      true,
                                      false,
                                      Json::array(),
                                      Json::object(),
                                      Json::array({1, 2}),
                                      Json{{"rate", 1}, {"unit", 7}}};

std::vector<std::string> const edgeKeys = {"",
                                           "0",
                                           "00",
                                           "01",
                                           "-0",
                                           "256",
                                           "3:0",
                                           "03:0",
                                           "3",
                                           "Ethernet1",
                                           "Ethernet01",
                                           "Ethernet1.0",
                                           "Ethernet2.5",
                                           "PeerEthernet1",
                                           "Port-Channel1",
                                           "Port-Channel1.4",
                                           "type",
                                           "value",
                                           "x"};

struct Mutator {
   std::mt19937_64 rng;

   std::size_t pick(std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
   }

   // Every node of the document, as JSON pointers.
   static void collect(Json const& j, Json::json_pointer const& at,
                       std::vector<Json::json_pointer>& out) {
      out.push_back(at);
      if (j.is_object())
         for (auto const& [k, v] : j.items()) collect(v, at / k, out);
      else if (j.is_array())
         for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], at / i, out);
   }

   // A value of the node's own kind at an edge of its range, so that most
   // edits still read and reach the agent.
   Json edgeOfKind(Json const& j) {
      std::vector<Json> fits;
      for (auto const& v : edgeValues) {
         bool const raw = v.is_string() && v.get<std::string>().starts_with("@raw:");
         if (j.is_number()   ? v.is_number() || raw
             : j.is_string() ? v.is_string() && !raw
                             : v.type() == j.type())
            fits.push_back(v);
      }
      return fits.empty() ? edgeValues[pick(edgeValues.size())] : fits[pick(fits.size())];
   }

   // One structural edit: a node's value replaced by an edge value (of its
   // own kind or any) or by another node's, a key renamed or removed.
   void edit(Json& doc) {
      std::vector<Json::json_pointer> nodes;
      collect(doc, Json::json_pointer(), nodes);
      auto const at = nodes[pick(nodes.size())];
      if (at.empty()) return;
      auto const parent = at.parent_pointer();
      auto const key = at.back();
      auto& holder = doc[parent];
      switch (pick(8)) {
         case 0:
         case 1:
         case 2:
         case 3:
            doc[at] = edgeOfKind(doc[at]);
            break;
         case 4:
            doc[at] = edgeValues[pick(edgeValues.size())];
            break;
         case 5:
            doc[at] = Json(doc[nodes[pick(nodes.size())]]);
            break;
         case 6:
            if (holder.is_object()) {
               auto moved = std::move(holder[key]);
               holder.erase(key);
               holder[edgeKeys[pick(edgeKeys.size())]] = std::move(moved);
            }
            break;
         default:
            if (holder.is_object()) holder.erase(key);
            break;
      }
   }

   // The text of the edited document; a few edits break the text itself.
   std::string text(Json const& doc) {
      std::string t = doc.dump();
      for (auto pos = t.find("\"@raw:"); pos != std::string::npos; pos = t.find("\"@raw:", pos)) {
         auto const end = t.find('"', pos + 1);
         t = t.substr(0, pos) + t.substr(pos + 6, end - pos - 6) + t.substr(end + 1);
      }
      if (pick(8) == 0 && !t.empty()) {
         auto const from = pick(t.size());
         auto const n = std::min<std::size_t>(pick(8) + 1, t.size() - from);
         t = pick(2) ? t.erase(from, n) : t.insert(from, t.substr(from, n));
      }
      return t;
   }

   std::string mutated(Json doc) {
      for (auto n = pick(3) + 1; n > 0; --n) edit(doc);
      return text(doc);
   }
};

struct Case {
   std::string state;
   std::string changes;  // empty: the example's own, when it has one
   std::string args;     // the rest of the command line
   std::string what;
};

struct Outcome {
   Case input;
   QosTest::AgentResult result;
};

std::vector<Json> changeLines(fs::path const& file) {
   std::vector<Json> lines;
   std::istringstream in(QosTest::readFile(file));
   for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(Json::parse(line));
   return lines;
}

// The fault of an outcome, or "" when it is one the host may give.
std::string faultOf(QosTest::AgentResult const& r) {
   if (r.err.find("runtime error") != std::string::npos ||
       r.err.find("Sanitizer") != std::string::npos)
      return "a sanitizer report";
   if (r.status == 0) {
      if (!Json::accept(r.out)) return "status 0 without a JSON dump";
      return "";
   }
   if (r.status != 2) return "status " + std::to_string(r.status);
   // The agent may have written to stderr before a timed change is refused.
   auto const last = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
   auto const message = r.err.substr(last == std::string::npos ? 0 : last + 1);
   if (!message.starts_with("qos-agent: ") || !message.ends_with("\n"))
      return "status 2 without a message";
   if (message.size() > 1200) return "status 2 with a message of " + std::to_string(message.size());
   return "";
}

TEST(InputMutation, EveryMutatedInputRunsCleanlyOrIsRefused) {
   std::string const agentLib = QOS_AGENT_LIB;
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   // QOS_MUTATION_SEED and QOS_MUTATION_SECONDS run another or a longer
   // campaign by hand.
   auto const fromEnv = [](char const* name, unsigned long long fallback) {
      char const* v = std::getenv(name);
      return v ? std::stoull(v) : fallback;
   };
   auto const budget = std::chrono::seconds(fromEnv("QOS_MUTATION_SECONDS", 25));
   std::size_t const maxCases = budget.count() * 80;
   constexpr unsigned workers = 3;

   struct Example {
      std::string name;
      Json state;
      std::vector<Json> changes;
      std::string args;
   };
   std::vector<Example> examples;
   for (auto const& name : QosTest::exampleNames()) {
      auto const base = QosTest::examplesDir() / name;
      auto const changes = fs::path(base.string() + ".changes");
      std::istringstream words(QosTest::readFile(base.string() + ".args"));
      std::string args;
      for (std::string word; words >> word;) args += " " + shellWord(word);
      examples.push_back({name, Json::parse(QosTest::readFile(base.string() + ".json")),
                          fs::exists(changes) ? changeLines(changes) : std::vector<Json>{}, args});
   }
   ASSERT_FALSE(examples.empty());

   Mutator m{std::mt19937_64(fromEnv("QOS_MUTATION_SEED", 20261227))};
   auto nextCase = [&] {
      auto const& ex = examples[m.pick(examples.size())];
      Case c;
      c.what = ex.name;
      c.args = ex.args;
      std::string changes;
      for (auto const& line : ex.changes) changes += line.dump() + "\n";
      // A third of the cases edits a change line instead of the state (a
      // change made up for an example without any).
      if (m.pick(3) == 0) {
         auto lines = ex.changes;
         if (lines.empty())
            lines.push_back({{"at", 1},
                             {"path", ex.state.begin().key()},
                             {"value", ex.state.begin()->value("value", Json::object())}});
         auto const i = m.pick(lines.size());
         changes.clear();
         for (std::size_t k = 0; k < lines.size(); ++k)
            changes += (k == i ? m.mutated(lines[k]) : lines[k].dump()) + "\n";
         c.state = ex.state.dump();
         c.what += ": change line " + std::to_string(i + 1);
         if (ex.args.empty()) c.args = " --run-for 5";
      } else {
         c.state = m.mutated(ex.state);
         c.what += ": state";
      }
      c.changes = changes;
      return c;
   };

   auto const start = std::chrono::steady_clock::now();
   auto const runOne = [&](Case c) {
      QosTest::AgentFolder folder;
      std::string args = "--state " + shellWord(folder.write("state.json", c.state).string());
      if (!c.changes.empty())
         args += " --changes " + shellWord(folder.write("changes", c.changes).string());
      args += c.args + " --dump qos --agent-lib " + shellWord(agentLib);
      return Outcome{std::move(c), folder.run(args, 60)};
   };

   std::size_t runs = 0, clean = 0;
   std::vector<Outcome> faults;
   while (runs < maxCases && std::chrono::steady_clock::now() - start < budget && faults.empty()) {
      std::vector<std::future<Outcome>> batch;
      for (unsigned w = 0; w < workers; ++w)
         batch.push_back(std::async(std::launch::async, runOne, nextCase()));
      for (auto& f : batch) {
         auto o = f.get();
         ++runs;
         if (o.result.status == 0) ++clean;
         if (!faultOf(o.result).empty()) faults.push_back(std::move(o));
      }
   }
   for (auto const& o : faults) {
      auto const& err = o.result.err;
      ADD_FAILURE() << faultOf(o.result) << " for " << o.input.what
                    << "\nstate: " << o.input.state.substr(0, 4000)
                    << "\nchanges: " << o.input.changes.substr(0, 4000) << "\nargs:" << o.input.args
                    << "\nstderr: " << err.substr(0, 4000);
   }
   std::printf("%zu mutated inputs, %zu ran cleanly, %zu refused\n", runs, clean, runs - clean);
   EXPECT_GT(clean, 0u) << "some mutations leave a state the agent runs";
   EXPECT_LT(clean, runs) << "some mutations are refused";
}

}  // namespace
