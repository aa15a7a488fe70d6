#pragma once
// The one driver of the property tests: random sequences of input edits
// leave the outputs equal to a restart on the outputs as left and to a fresh
// start on the final inputs. A test writes a PropertySubject (its inputs,
// its edits, its outputs) and runs it over a plan of seeds:
//
//    EXPECT_TRUE(QosTest::PropertyHarness<Json>({.seeds = 40, .edits = 60, .runEvery = 3},
//                                               [](unsigned seed) {
//                                                  return std::make_unique<MySubject>(seed);
//                                               }).run());
//
// For each seed: a subject is made, start()ed and run; edit() is called
// `edits` times, the loop run after every `runEvery`-th edit and once after
// the last; then the outputs are read, restart() and the outputs read again
// (compared exactly), and freshStart()'s outputs compared with them (through
// normalized()). The first failing seed ends the run; its message holds the
// seed, every edit made (numbered) and the first difference.
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Kiv/EventLoop.h"

namespace QosTest {

// A subsystem under a property test, made for one seed (from which it draws
// its initial inputs and its edits).
template <class Outputs>
class PropertySubject {
public:
   virtual ~PropertySubject() = default;

   // Makes the machines on the inputs and outputs as they stand.
   virtual void start() = 0;
   // One random edit of the inputs, made at once; what it did, for the log.
   virtual std::string edit() = 0;
   // Lets the machines react: by default the event loop until idle.
   virtual void run() { Kiv::EventLoop::instance().runUntilIdle(); }
   // The outputs, whole, as they are compared: only what is history by
   // nature (versions, clear times, counters) left out.
   virtual Outputs outputs() const = 0;
   // Lets the machines go and makes them again on the inputs and the
   // outputs as left.
   virtual void restart() = 0;
   // The outputs that a separate start on the final inputs and empty
   // outputs writes, once its loop has run.
   virtual Outputs freshStart() = 0;
   // The form in which outputs of equal meaning are equal (a fresh start
   // cannot tell an entry reset to its default from one never written);
   // applied to both sides of the fresh-start comparison only.
   virtual Outputs normalized(Outputs outputs) const { return outputs; }
   // The text of outputs in a failure message.
   virtual std::string text(Outputs const& outputs) const {
      return testing::PrintToString(outputs);
   }
};

struct PropertyPlan {
   unsigned firstSeed = 1;
   unsigned seeds = 40;
   int edits = 60;
   // The loop runs after every runEvery-th edit (1: after each).
   int runEvery = 1;
};

template <class Outputs>
class PropertyHarness {
public:
   using Subject = PropertySubject<Outputs>;
   using Make = std::function<std::unique_ptr<Subject>(unsigned seed)>;

   PropertyHarness(PropertyPlan plan, Make make) : plan_(plan), make_(std::move(make)) {}

   // Every seed of the plan, until the first that fails.
   testing::AssertionResult run() const {
      for (unsigned seed = plan_.firstSeed; seed < plan_.firstSeed + plan_.seeds; ++seed) {
         testing::AssertionResult result = runSeed(seed);
         if (!result) return result;
      }
      return testing::AssertionSuccess();
   }

   // One seed alone, to replay a failure.
   testing::AssertionResult runSeed(unsigned seed) const {
      std::vector<std::string> log;
      std::string step = "start";
      try {
         std::unique_ptr<Subject> const subject = make_(seed);
         subject->start();
         subject->run();
         for (int i = 1; i <= plan_.edits; ++i) {
            step = "edit " + std::to_string(i);
            log.push_back(subject->edit());
            if (i % plan_.runEvery == 0 || i == plan_.edits) subject->run();
         }
         step = "reading the outputs";
         Outputs const edited = subject->outputs();
         step = "restart";
         subject->restart();
         subject->run();
         Outputs const restarted = subject->outputs();
         if (!(restarted == edited))
            return failure(seed, log, "a restart on the outputs as left", *subject, edited,
                           restarted);
         step = "fresh start";
         Outputs const want = subject->normalized(subject->freshStart());
         Outputs const got = subject->normalized(edited);
         if (!(want == got))
            return failure(seed, log, "a fresh start on the final inputs", *subject, got, want);
      } catch (std::exception const& e) {
         return testing::AssertionFailure()
                << heading(seed, log) << step << " threw: " << e.what() << "\n";
      }
      return testing::AssertionSuccess();
   }

private:
   static std::string heading(unsigned seed, std::vector<std::string> const& log) {
      std::ostringstream out;
      out << "seed " << seed << ", " << log.size() << " edit(s):\n";
      for (std::size_t i = 0; i < log.size(); ++i) out << "  " << i + 1 << ". " << log[i] << "\n";
      return out.str();
   }

   static std::vector<std::string> lines(std::string const& text) {
      std::vector<std::string> out;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) out.push_back(line);
      return out;
   }

   // The first line where the texts differ, then both texts whole.
   static testing::AssertionResult failure(unsigned seed, std::vector<std::string> const& log,
                                           std::string const& other, Subject const& subject,
                                           Outputs const& edited, Outputs const& theirs) {
      std::string const a = subject.text(edited);
      std::string const b = subject.text(theirs);
      std::vector<std::string> const la = lines(a);
      std::vector<std::string> const lb = lines(b);
      std::size_t at = 0;
      while (at < la.size() && at < lb.size() && la[at] == lb[at]) ++at;
      auto const lineOf = [&](std::vector<std::string> const& l) {
         return at < l.size() ? "\"" + l[at] + "\"" : std::string("(none)");
      };
      return testing::AssertionFailure()
             << heading(seed, log) << "the outputs the edits left differ from those of " << other
             << ", first at line " << at + 1 << ":\n  the edits: " << lineOf(la)
             << "\n  the other: " << lineOf(lb) << "\nthe edits left:\n"
             << a << "\n"
             << other << " writes:\n"
             << b << "\n";
   }

   PropertyPlan plan_;
   Make make_;
};

}  // namespace QosTest
