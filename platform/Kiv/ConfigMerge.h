#pragma once
// Merging of configuration inputs into one agent-local entity.
//
// ConfigMergeSm is the shape of the platform's merge machines: a directory
// of inputs plus a command-line input, all of one entity type, copied into
// an output entity of the same attributes. The copy works on the entities'
// JSON form (their reflection), so that it follows the schemas without
// hand-written copying of every nested type, and it writes only what
// differs, so that a change of one input entry publishes only that entry's
// changes in the output.
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Entity.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"

namespace Kiv {

// Inputs merge in directory order, the command-line input last; a later
// input's keyed entry replaces an earlier one under the same key (the whole
// entry: an ACL by type and name, a class-map by map type and name), and
// the output's own values (flags) are the last input's. So the command line
// wins every conflict. An input entry is copied when it is added, removed
// or replaced, and when one of its commit markers changes: producers write
// an entry's data first and its marker last, so the copy at the marker
// carries the complete entry. In the output the data of a copy is written
// before its markers.
class ConfigMergeSm : public Pelko::Node {
public:
   ConfigMergeSm(ConfigMergeSm const&) = delete;
   ConfigMergeSm& operator=(ConfigMergeSm const&) = delete;
   ~ConfigMergeSm() override;

   // Switches the following of the inputs; switching on merges again, so
   // that changes made meanwhile reach the output.
   virtual void hasNotificationActiveIs(bool active);

   // Merges the inputs into the output again; what every followed change
   // does. Skipped while the machine is a zombie or follows nothing.
   void handleInputChange();

   // How many entities the machine follows now (for drivers and tests).
   std::size_t followed() const { return watches_.size(); }

protected:
   // markers: the attribute names that commit an entry ("version").
   ConfigMergeSm(Pelko::Ptr<Kiv::Dir const> inputDir, Pelko::Ptr<Kiv::Entity const> cliInput,
                 Pelko::Ptr<Kiv::Entity> output, std::vector<std::string> markers);

   Pelko::Ptr<Kiv::Dir const> const& inputDirEntity() const { return inputDir_; }
   Pelko::Ptr<Kiv::Entity const> const& cliInputEntity() const { return cliInput_; }
   Pelko::Ptr<Kiv::Entity> const& outputEntity() const { return output_; }

   // The start-up pass: follows the inputs and makes the first copy. The
   // subclass calls it at the end of its constructor.
   void start();

   // Called while the followed set is rebuilt: follow changes of the given
   // attributes of e (every attribute when attrs is empty).
   void follow(Kiv::Entity const& e, std::vector<Pelko::FieldId> attrs = {});

   // Whether a directory entry is an input (of the input type).
   virtual bool isInput(Kiv::Entity const& entry) const = 0;
   // Follows what of one input leads to a copy (through follow()).
   virtual void followInput(Kiv::Entity const& input) = 0;
   // The output's JSON value with no input: entries it always holds.
   virtual nlohmann::json emptyOutput() const;

private:
   struct Watch;

   void merge();
   void unfollowAll();

   Pelko::Ptr<Kiv::Dir const> inputDir_;
   Pelko::Ptr<Kiv::Entity const> cliInput_;
   Pelko::Ptr<Kiv::Entity> output_;
   std::vector<std::string> markers_;
   std::map<Kiv::Entity const*, std::unique_ptr<Watch>> watches_;
   bool following_ = false;
   bool merging_ = false;
   bool pending_ = false;
};

// Writes `wanted` (the JSON value of an entity of out's type) into out,
// publishing only what differs: first the removals, then the data, then
// the attributes named in markers. An entry whose set attribute lost
// elements, or whose creation arguments differ, is made afresh.
void mirrorJson(Kiv::Entity& out, nlohmann::json const& wanted,
                std::vector<std::string> const& markers);

// Merges the JSON value `input` of an input into `merged`, by the rule of
// ConfigMergeSm; `type` is the output's type.
void mergeJson(Kiv::TypeInfo const& type, nlohmann::json& merged, nlohmann::json const& input);

}  // namespace Kiv
