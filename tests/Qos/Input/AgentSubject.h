#pragma once
// What the input-selection property tests share: the random draws of an
// editor, written down for the edit log, and a property subject on whole
// agents, whose restart and fresh start are new agents on the final inputs.
#include <nlohmann/json.hpp>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/PropertyHarness.h"

namespace InputTest {

// Seeded draws; each is noted in draws() until the next clear().
class Draws {
public:
   explicit Draws(unsigned seed) : rng_(seed) {}

   std::string const& pick(std::vector<std::string> const& from) {
      auto const& picked =
          from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
      draws_ += " " + picked;
      return picked;
   }
   int number(int lo, int hi) {
      int const n = std::uniform_int_distribution<int>(lo, hi)(rng_);
      draws_ += " " + std::to_string(n);
      return n;
   }
   // "<what> <draws>" for the edit log, the draws forgotten.
   std::string done(char const* what) { return what + std::exchange(draws_, {}); }
   void clear() { draws_.clear(); }

private:
   std::mt19937 rng_;
   std::string draws_;
};

// Run: the agent (started by start()); Editor: edit() answers what it did;
// Inputs: what a new agent is given of the final inputs. The test defines
// how to read the inputs and the outputs and how to make an agent on them.
template <class Run, class Editor, class Inputs>
class AgentSubject : public QosTest::PropertySubject<nlohmann::json> {
public:
   using Json = nlohmann::json;

   void start() override { run_->start(); }
   std::string edit() override { return editor_->edit(); }
   Json outputs() const override { return outputsOf(*run_); }
   void restart() override {
      Inputs const inputs = inputsOf(*run_);
      Json const left = outputs();
      again(inputs, &left);
   }
   Json freshStart() override {
      again(inputsOf(*run_), nullptr);
      return outputs();
   }
   std::string text(Json const& outputs) const override { return outputs.dump(1); }

protected:
   AgentSubject(std::unique_ptr<Run> run, unsigned seed)
       : run_(std::move(run)), editor_(std::make_unique<Editor>(*run_, seed)) {}

   virtual Inputs inputsOf(Run const& run) const = 0;
   virtual Json outputsOf(Run const& run) const = 0;
   // An agent on the inputs; on the outputs as an earlier run left them, or
   // on empty ones for null. Started by the subject.
   virtual std::unique_ptr<Run> runOn(Inputs const& inputs, Json const* outputs) const = 0;

   Run& agent() { return *run_; }

private:
   // The agent goes before its successor is made: one agent at a time.
   void again(Inputs const& inputs, Json const* outputs) {
      editor_.reset();
      run_.reset();
      run_ = runOn(inputs, outputs);
      run_->start();
   }

   std::unique_ptr<Run> run_;
   std::unique_ptr<Editor> editor_;
};

}  // namespace InputTest
