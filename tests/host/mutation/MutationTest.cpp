// Random mutations of the examples' states and changes through the real
// qos-agent: whatever it is given, it either runs cleanly (status 0, a dump
// on stdout) or refuses the input with one short message (status 2); never
// a crash, a fatal assertion, a hang or a sanitizer report. Every example
// gets the same number of cases of each kind: its state edited, a change
// line edited, and a restart on its outputs as an earlier run left them
// with parts removed by another writer. Seeded and bounded by the number
// of cases, so every machine runs the same inputs and a failure comes back
// on the next run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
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

struct Example {
   std::string name;
   Json state;
   std::vector<Json> changes;
   std::string args;
   Json outputs;  // its expected output: what the agent wrote
};

struct Case {
   std::string state;
   std::string changes;
   std::string args;  // the rest of the command line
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

std::vector<Example> examples() {
   std::vector<Example> out;
   for (auto const& name : QosTest::exampleNames()) {
      auto const base = (QosTest::examplesDir() / name).string();
      std::istringstream words(QosTest::readFile(base + ".args"));
      std::string args;
      for (std::string word; words >> word;) args += " " + shellWord(word);
      auto const changes = fs::path(base + ".changes");
      out.push_back({name, Json::parse(QosTest::readFile(base + ".json")),
                     fs::exists(changes) ? changeLines(changes) : std::vector<Json>{}, args,
                     Json::parse(QosTest::readFile(base + ".expected.json"))});
   }
   return out;
}

std::string linesText(std::vector<Json> const& lines) {
   std::string out;
   for (auto const& line : lines) out += line.dump() + "\n";
   return out;
}

// The cases of one example, one kind after the other.
class CaseMaker {
public:
   explicit CaseMaker(Mutator& m) : m_(m) {}

   Case make(Example const& ex, std::size_t kind) {
      Case c{ex.state.dump(), linesText(ex.changes), ex.args, ex.name};
      switch (kind % 3) {
         case 0:
            c.state = m_.mutated(ex.state);
            c.what += ": state";
            break;
         case 1:
            changeLine(ex, c);
            break;
         default:
            c.state = outputsRemoved(ex);
            c.what += ": outputs as left, parts removed";
            break;
      }
      return c;
   }

private:
   // A change line edited; an example without changes gets one made up on
   // an input path (the agent's own outputs take no timed change).
   void changeLine(Example const& ex, Case& c) {
      auto lines = ex.changes;
      if (lines.empty()) {
         for (auto const& [path, entry] : ex.state.items()) {
            if (ex.outputs.contains(path)) continue;
            lines.push_back(
                {{"at", 1}, {"path", path}, {"value", entry.value("value", Json::object())}});
            break;
         }
         if (c.args.empty()) c.args = " --run-for 5";
      }
      if (lines.empty()) return;
      auto const i = m_.pick(lines.size());
      c.changes.clear();
      for (std::size_t k = 0; k < lines.size(); ++k)
         c.changes += (k == i ? m_.mutated(lines[k]) : lines[k].dump()) + "\n";
      c.what += ": change line " + std::to_string(i + 1);
   }

   // The state with the outputs as the example leaves them, from which
   // another writer took one to three members.
   std::string outputsRemoved(Example const& ex) {
      Json state = ex.state;
      for (auto const& [path, entry] : ex.outputs.items()) state[path] = entry;
      for (auto n = m_.pick(3) + 1; n > 0; --n) {
         auto it = ex.outputs.begin();
         std::advance(it, static_cast<long>(m_.pick(ex.outputs.size())));
         auto& value = state[it.key()]["value"];
         std::vector<Json::json_pointer> members;
         Mutator::collect(value, Json::json_pointer(), members);
         std::erase_if(members, [&](auto const& p) {
            return p.empty() || !value[p.parent_pointer()].is_object();
         });
         // Mostly whole entries and nested entities, which is what a writer
         // takes away; now and then a single value.
         std::vector<Json::json_pointer> entries;
         for (auto const& p : members)
            if (value[p].is_object()) entries.push_back(p);
         if (!entries.empty() && m_.pick(3) != 0) members = entries;
         if (members.empty()) continue;
         auto const at = members[m_.pick(members.size())];
         value[at.parent_pointer()].erase(at.back());
      }
      return state.dump();
   }

   Mutator& m_;
};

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
   // QOS_MUTATION_SEED and QOS_MUTATION_CASES (per example) run another or a
   // longer campaign by hand.
   auto const fromEnv = [](char const* name, unsigned long long fallback) {
      char const* v = std::getenv(name);
      return v ? std::stoull(v) : fallback;
   };
   auto const perExample = fromEnv("QOS_MUTATION_CASES", 12);
   constexpr unsigned workers = 3;

   auto const all = examples();
   ASSERT_FALSE(all.empty());
   // Made in one seeded sequence before any runs, so that the inputs do not
   // depend on how the runs interleave.
   Mutator m{std::mt19937_64(fromEnv("QOS_MUTATION_SEED", 20261227))};
   CaseMaker maker(m);
   std::vector<Case> cases;
   for (std::size_t k = 0; k < perExample; ++k)
      for (auto const& ex : all) cases.push_back(maker.make(ex, k));

   std::vector<Outcome> outcomes(cases.size());
   std::atomic<std::size_t> next = 0;
   auto const runAll = [&] {
      for (std::size_t i; (i = next++) < cases.size();) {
         QosTest::AgentFolder folder;
         auto const& c = cases[i];
         std::string args = "--state " + shellWord(folder.write("state.json", c.state).string());
         if (!c.changes.empty())
            args += " --changes " + shellWord(folder.write("changes", c.changes).string());
         args += c.args + " --dump qos --agent-lib " + shellWord(agentLib);
         outcomes[i] = Outcome{c, folder.run(args, 60)};
      }
   };
   std::vector<std::thread> pool;
   for (unsigned w = 0; w < workers; ++w) pool.emplace_back(runAll);
   for (auto& t : pool) t.join();

   std::size_t clean = 0, faults = 0;
   for (auto const& o : outcomes) {
      if (o.result.status == 0) ++clean;
      auto const fault = faultOf(o.result);
      if (fault.empty() || ++faults > 5) continue;
      ADD_FAILURE() << fault << " for " << o.input.what
                    << "\nstate: " << o.input.state.substr(0, 4000)
                    << "\nchanges: " << o.input.changes.substr(0, 4000) << "\nargs:" << o.input.args
                    << "\nstderr: " << o.result.err.substr(0, 4000);
   }
   EXPECT_EQ(faults, 0u) << "inputs that end in a fault";
   std::printf("%zu mutated inputs, %zu ran cleanly, %zu refused\n", cases.size(), clean,
               cases.size() - clean);
   EXPECT_GT(clean, 0u) << "some mutations leave a state the agent runs";
   EXPECT_LT(clean, cases.size()) << "some mutations are refused";
}

}  // namespace
