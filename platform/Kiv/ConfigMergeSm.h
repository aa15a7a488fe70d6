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
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Entity.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"

namespace Pelko {
class WorkCount;
}

namespace Kiv {

// One keyed collection of nested entities that a merge reaches into: of an
// input, of the output, or of a container (a type that only groups keyed
// entries, as a map type groups its class-maps). It names a changed entry
// by its key's text and finds an entry by that text.
struct MergeColl {
   TypeInfo const* owner = nullptr;
   Pelko::FieldId id = 0;
   std::string attr;
   std::function<std::string(void const* key)> keyText;
   std::function<Entity const*(Entity const& owner, std::string const& key)> find;
};

// The collection `attr` of O, read through O's accessor of one entry.
template <class O, class K, class C>
MergeColl mergeColl(char const* attr, Pelko::Ptr<C const> (O::*entry)(K const&) const) {
   auto const& owner = O::typeInfoStatic();
   auto const* info = owner.attr(attr);
   return MergeColl{&owner, info ? info->id : Pelko::FieldId(0), attr,
                    [](void const* key) { return keyToText(*static_cast<K const*>(key)); },
                    [entry](Entity const& o, std::string const& key) -> Entity const* {
                       return (static_cast<O const&>(o).*entry)(keyFromText<K>(key)).ptr();
                    }};
}

// The attributes whose change commits an entry of type T (its markers).
struct MergeEntry {
   TypeInfo const* type = nullptr;
   std::vector<Pelko::FieldId> commit;
};

template <class T>
MergeEntry mergeEntry(std::vector<Pelko::FieldId> commit) {
   return MergeEntry{&T::typeInfoStatic(), std::move(commit)};
}

// What a merge machine reaches into and follows.
struct MergeShape {
   std::vector<MergeColl> colls;
   std::vector<MergeEntry> entries;
};

// Inputs merge in directory order, the command-line input last; a later
// input's keyed entry replaces an earlier one under the same key (the whole
// entry: an ACL by type and name, a class-map by map type and name), and
// the output's own values (flags) are the last input's. So the command line
// wins every conflict. An input entry is copied when it is added, removed
// or replaced, and when one of its commit markers changes: producers write
// an entry's data first and its marker last, so the copy at the marker
// carries the complete entry. In the output the data of a copy is written
// before its markers; an entry made in the output is made with its markers
// at their start, and a marker still there (a version 0) is not written,
// as it commits nothing.
//
// A change costs what it changes: the machine keeps a tree of the input
// entities it follows, and a followed change merges only the entries it
// touches (one entry at its marker; the entries of an added or removed
// container or input), reading those entries of every input and of the
// output. Start-up, switching on and handleInputChange merge everything.
class ConfigMergeSm : public Pelko::Node {
public:
   ConfigMergeSm(ConfigMergeSm const&) = delete;
   ConfigMergeSm& operator=(ConfigMergeSm const&) = delete;
   ~ConfigMergeSm() override;

   // Switches the following of the inputs; switching on merges again, so
   // that changes made meanwhile reach the output.
   virtual void hasNotificationActiveIs(bool active);

   // Merges all of the inputs into the output again. Skipped while the
   // machine is a zombie or follows nothing.
   void handleInputChange();

   // How many entities the machine follows now (for drivers and tests).
   std::size_t followed() const;

   // Input entries read by merges, for every merge machine: a followed
   // change must read as many at any size of the configuration.
   static Pelko::WorkCount const& entriesMerged();

protected:
   // markers: the attribute names written last in a copy ("version").
   ConfigMergeSm(Pelko::Ptr<Kiv::Dir const> inputDir, Pelko::Ptr<Kiv::Entity const> cliInput,
                 Pelko::Ptr<Kiv::Entity> output, std::vector<std::string> markers,
                 MergeShape shape);

   Pelko::Ptr<Kiv::Dir const> const& inputDirEntity() const { return inputDir_; }
   Pelko::Ptr<Kiv::Entity const> const& cliInputEntity() const { return cliInput_; }
   Pelko::Ptr<Kiv::Entity> const& outputEntity() const { return output_; }

   // The start-up pass: follows the inputs and makes the first copy. The
   // subclass calls it at the end of its constructor.
   void start();

   // Whether a directory entry is an input (of the input type).
   virtual bool isInput(Kiv::Entity const& entry) const = 0;
   // What the output holds with no input (entries it always holds), as an
   // entity of its type; null for nothing.
   virtual Pelko::Ptr<Kiv::Entity const> emptyOutput() const;

private:
   struct Scope;
   struct Watch;
   struct Input;
   // The JSON forms a merge compares, kept to the unit.
   struct JsonForms;

   template <class Fn>
   void guarded(Fn&& first);
   void merge();
   void mergeScope(Scope const& scope);
   void changed(Watch& watch, Pelko::FieldId attr, void const* key);
   void dirChanged();
   void scopeOfChange(Watch& watch, Pelko::FieldId attr, void const* key, Scope& scope);
   void syncInputs(Scope* scope);
   void syncChildren(Watch& watch);
   std::unique_ptr<Watch> watchOf(Kiv::Entity const& e, Watch* parent, MergeColl const* coll,
                                  std::string key);
   MergeColl const* collOf(TypeInfo const* owner, Pelko::FieldId id) const;
   MergeColl const* collOf(TypeInfo const* owner, std::string const& attr) const;
   MergeEntry const* entryOf(TypeInfo const* type) const;
   void unfollowAll();

   Pelko::Ptr<Kiv::Dir const> inputDir_;
   Pelko::Ptr<Kiv::Entity const> cliInput_;
   Pelko::Ptr<Kiv::Entity> output_;
   std::vector<std::string> markers_;
   MergeShape shape_;
   std::unique_ptr<Watch> dirWatch_;
   std::vector<Input> inputs_;  // in merge order
   bool following_ = false;
   bool merging_ = false;
   bool pending_ = false;
};

}  // namespace Kiv
