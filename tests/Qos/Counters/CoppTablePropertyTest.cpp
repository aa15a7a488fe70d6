// The CoPP table manager under random edits of its inputs: writers that
// announce themselves, withdraw or announce something else, and hardware
// agents that make, write, restart and remove their tables. The live
// writers in the holder, the records read through them and their shadow
// tables in shared memory end as a restart on what was left, and as a fresh
// start on the final inputs. A writer that withdrew keeps its baseline
// until it comes back: history, like the counts, and left out.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "tests/Qos/Counters/CoppTableTestSupport.h"
#include "tests/support/PropertyHarness.h"

namespace {

using QosTest::HardwareWriter;
using QosTest::ShmNamespace;

constexpr char const* names[] = {"a", "b", "c"};

enum class Entry { none, config, other };

// The inputs as edited so far, from which freshStart() rebuilds the hardware tables. table is true
// exactly while hardware_ holds that writer, and records mirrors what its table should contain.
struct WriterModel {
   Entry entry = Entry::none;
   bool table = false;
   std::map<Pelko::U64, Pelko::U64> records;  // key -> out packets
};

class CoppTablesSubject : public QosTest::PropertySubject<std::string> {
public:
   explicit CoppTablesSubject(unsigned seed) : rng_(seed) {}

   void start() override { machine_ = agent_->makeMachine(); }

   std::string edit() override {
      std::string const w = names[rng_() % 3];
      auto& m = model_[w];
      // Seven equally likely draws for six actions: making or writing a table takes two of them, 3
      // and 4, and the default is 6. An action that needs a table the writer lacks changes nothing
      // and just says so.
      switch (rng_() % 7) {
         case 0:
            m.entry = Entry::config;
            agent_->dir->entryIs(w, QosTest::writerConfig(w));
            return w + " announced";
         case 1:
            m.entry = Entry::none;
            agent_->dir->entryDel(w);
            return w + " withdrawn";
         case 2:
            m.entry = Entry::other;
            agent_->dir->entryIs(w, Kiv::Dir::DirIs(w));
            return w + " replaced by an entry of another type";
         case 3:
         case 4: {
            if (!m.table) {
               m.table = true;
               hardware_[w] = std::make_unique<HardwareWriter>(*ns_, w);
               m.records.clear();
               return w + " makes its table";
            }
            // Keys run from 1 to 3 and counts from 0 to 999, so a draw of 5 gives key 1 + 5 % 3 =
            // 3. Writing a key again replaces its count.
            Pelko::U64 const key = 1 + rng_() % 3;
            Pelko::U64 const count = rng_() % 1000;
            m.records[key] = count;
            hardware_[w]->write(QosTest::coppRecord(key, count));
            return w + " writes " + std::to_string(key) + "=" + std::to_string(count);
         }
         case 5: {
            if (!m.table) return w + " has no table to restart";
            bool const drop = rng_() % 2;
            if (drop) m.records.clear();
            hardware_[w]->restart(drop);
            return w + (drop ? " restarts afresh" : " restarts with its records");
         }
         default:
            if (!m.table) return w + " has no table to remove";
            m.table = false;
            m.records.clear();
            // gone() has to come before the erase: the writer's destructor unmounts with the flag
            // that leaves tables in place, so the table would outlast the model's record of it.
            hardware_[w]->gone();
            hardware_.erase(w);
            return w + " removes its table";
      }
   }

   std::string outputs() const override { return outputsOf(*agent_, *ns_); }

   void restart() override {
      machine_.reset();
      agent_->processGone(*ns_);
      machine_ = agent_->makeMachine();
   }

   // The same writers and announcements in a namespace of their own.
   std::string freshStart() override {
      ShmNamespace ns;
      QosTest::CoppAgentSide agent(ns);
      std::map<std::string, std::unique_ptr<HardwareWriter>> hardware;
      agent_->dir->entityPtrIteratorConst([&](std::string const& w, auto const&) {
         // Withdrawing deletes the directory entry, so no name met here is in state none and the
         // else branch stands for other alone.
         if (model_[w].entry == Entry::config)
            agent.dir->entryIs(w, QosTest::writerConfig(w));
         else
            agent.dir->entryIs(w, Kiv::Dir::DirIs(w));
      });
      for (auto const& [w, m] : model_) {
         if (!m.table) continue;
         auto& h = hardware[w] = std::make_unique<HardwareWriter>(ns, w);
         for (auto const& [key, count] : m.records) h->write(QosTest::coppRecord(key, count));
      }
      // Made last, so the announcements and tables are all met at start-up, whereas the edited
      // agent met them one at a time.
      auto const machine = agent.makeMachine();
      return outputsOf(agent, ns);
   }

   // The machine goes before the hardware writers and the holder it works with; ns_, which they
   // were all made from, goes last as a member.
   ~CoppTablesSubject() override {
      machine_.reset();
      hardware_.clear();
      agent_.reset();
   }

private:
   // Lines are sorted by the map, so the holder's order, which depends on the history of edits,
   // does not show. A live writer "a" with one record could give "a:live 1=5 shadow(0) config".
   static std::string outputsOf(QosTest::CoppAgentSide const& agent, ShmNamespace const& ns) {
      std::map<std::string, std::string> lines;
      auto const& t = *agent.tables;
      for (auto const& [w, table] : t.table()) {
         std::ostringstream line;
         line << "live";
         for (auto const& [key, c] : QosTest::recordsOf(*table))
            line << " " << key << "=" << c.stats.outPackets;
         lines[w] += line.str();
      }
      // Shadows and configurations stay in the holder after a withdrawal. Without the tableHas()
      // test they would appear here but not after a fresh start, which has not seen those writers.
      for (auto const& [w, shadow] : t.shadow())
         if (t.tableHas(w))
            lines[w] += " shadow(" + std::to_string(QosTest::recordsOf(*shadow).size()) + ")";
      for (auto const& [w, config] : t.writerConfig())
         if (t.tableHas(w)) lines[w] += " config";
      for (auto const& [w, table] : t.table())
         for (auto const& path : ns.objects())
            if (path == Qos::Agent::TobrinTableSm::shadowPath(w))
               lines[path] += " in shared memory";
      std::string out;
      for (auto const& [k, v] : lines) out += k + ":" + v + "\n";
      return out;
   }

   std::mt19937 rng_;
   std::unique_ptr<ShmNamespace> ns_ = std::make_unique<ShmNamespace>();
   // Has to follow ns_, which its initializer dereferences.
   std::unique_ptr<QosTest::CoppAgentSide> agent_ = std::make_unique<QosTest::CoppAgentSide>(*ns_);
   Pelko::Ptr<Qos::Agent::TobrinTableSm> machine_;
   std::map<std::string, std::unique_ptr<HardwareWriter>> hardware_;
   std::map<std::string, WriterModel> model_;
};

TEST(CoppTablesProperty, EndsAsARestartAndAsAFreshStart) {
   EXPECT_TRUE(QosTest::PropertyHarness<std::string>(
                   {.seeds = 30, .edits = 40, .runEvery = 2},
                   [](unsigned seed) { return std::make_unique<CoppTablesSubject>(seed); })
                   .run());
}

}  // namespace
