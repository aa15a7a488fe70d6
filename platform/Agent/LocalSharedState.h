#pragma once
// The state an agent shares with its mounter plug-ins: one read-only entity
// the agent chooses (its shared-state object), handed to each plug-in when
// it starts.
#include <memory>
#include <vector>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Agent::MounterPlugin {

class LocalSharedState : public Pelko::Node {
public:
   using CallLog = std::shared_ptr<std::vector<Pelko::String>>;
   // calls, when given, receives "readOnlyDbIs" for every write, so that the
   // agent base can show it among its plug-in calls.
   explicit LocalSharedState(CallLog calls = nullptr) : calls_(std::move(calls)) {}

   Pelko::Ptr<Pelko::Node const> const& readOnlyDb() const { return readOnlyDb_; }
   void readOnlyDbIs(Pelko::Ptr<Pelko::Node const> const& db) {
      readOnlyDb_ = db;
      if (calls_) calls_->push_back("readOnlyDbIs");
   }

private:
   CallLog calls_;
   Pelko::Ptr<Pelko::Node const> readOnlyDb_;
};

}  // namespace Agent::MounterPlugin
