/*
 * Merges several configuration inputs into one output entity by way of JSON. ConfigMergeSm::merge
 * folds the JSON of each input into one wanted object, later inputs overriding earlier ones, and
 * mirrorJson applies the difference from the output's present state. Each followed entity has a
 * Watch that leads its changes to handleInputChange, which merges again. Watches are marked during
 * a merge and those left unmarked are dropped. Within handleInputChange, merging_ and pending_
 * turn a change raised by the merge itself into another round instead of a recursion.
 */
#include "platform/Kiv/ConfigMerge.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Publisher.h"

namespace Kiv {

namespace {

using Json = nlohmann::json;

Json const& member(Json const& object, std::string const& key) {
   // Missing members read as this null, so callers can treat missing and null alike. It is static
   // because a reference to it is returned.
   static Json const none;
   if (!object.is_object()) return none;
   auto it = object.find(key);
   return it == object.end() ? none : *it;
}

Kiv::TypeInfo const* nestedType(Kiv::AttrInfo const& a) {
   return Kiv::TypeRegistry::instance().find(a.valueType);
}

// Creation arguments are listed first, as values without an id.
bool isArg(Kiv::AttrInfo const& a) {
   return a.id == 0 && a.kind == Kiv::AttrKind::value;
}

// Only arguments that want names are compared, so leaving one out does not force a new entity.
bool argsDiffer(Kiv::TypeInfo const& t, Json const& have, Json const& want) {
   for (auto const& a : t.allAttrs())
      if (isArg(a) && want.contains(a.name) && member(have, a.name) != member(want, a.name))
         return true;
   return false;
}

// A type that only groups keyed entries (a map type's class-maps): inputs
// merge inside it instead of replacing it.
bool isContainer(Kiv::TypeInfo const& t) {
   // One attribute that is neither an argument nor a keyed collection of entities is enough to
   // disqualify the type.
   for (auto const& a : t.allAttrs())
      if (!isArg(a) && a.kind != Kiv::AttrKind::entities) return false;
   return true;
}

bool containsAll(Json const& array, Json const& elements) {
   for (auto const& e : elements)
      if (std::find(array.begin(), array.end(), e) == array.end()) return false;
   return true;
}

// The three writes that turn one entity's JSON into another's.
struct Passes {
   Json removals = Json::object();
   Json data = Json::object();
   Json markers = Json::object();
};

class Differ {
public:
   // The marker list is borrowed, so it must outlive the Differ.
   explicit Differ(std::vector<std::string> const& markers) : markers_(markers) {}

   // Fills p with what turns `have` into `want`; false when that cannot be
   // done in place and the entity must be made afresh.
   bool entity(Kiv::TypeInfo const& t, Json const& have, Json const& want, Passes& p) const {
      bool inPlace = true;
      for (auto const& a : t.allAttrs()) {
         if (!want.contains(a.name) && !have.contains(a.name)) continue;
         Json const& h = member(have, a.name);
         Json const& w = member(want, a.name);
         switch (a.kind) {
            case Kiv::AttrKind::entities:
               if (auto const* nested = nestedType(a)) {
                  entries(*nested, a.name, h, w, p);
                  break;
               }
               keyed(a.name, h, w, p);
               break;
            case Kiv::AttrKind::entity:
               if (auto const* nested = nestedType(a)) {
                  child(*nested, a.name, h, w, p);
                  break;
               }
               whole(a.name, h, w, p);
               break;
            case Kiv::AttrKind::ordered:
            case Kiv::AttrKind::hashed:
            case Kiv::AttrKind::table:
               keyed(a.name, h, w, p);
               break;
            case Kiv::AttrKind::set:
               // Sets are only added to in place. Going from [1, 2] to [2, 3] would need 1 taken
               // out, so the entity must be made afresh; going to [1, 2, 3] just adds 3. A set
               // that is not wanted at all stays as it is.
               if (!w.is_null() && !containsAll(w, h)) inPlace = false;
               if (!w.is_null()) added(a.name, h, w, p);
               break;
            case Kiv::AttrKind::ref:
               break;
            case Kiv::AttrKind::value:
               // An argument is written only where the entity is made.
               if (isArg(a) && have.contains(a.name)) break;
               [[fallthrough]];
            case Kiv::AttrKind::counter:
               // A value missing from want is left alone rather than reset. Names on the marker
               // list go to the last write.
               if (!w.is_null() && h != w) (isMarker(a.name) ? p.markers : p.data)[a.name] = w;
               break;
            case Kiv::AttrKind::optional:
               whole(a.name, h, w, p);
               break;
         }
      }
      return inPlace;
   }

private:
   bool isMarker(std::string const& name) const {
      return std::find(markers_.begin(), markers_.end(), name) != markers_.end();
   }

   // Handles an attribute as one unit: cleared with a null when no longer wanted, written in full
   // when it differs.
   static void whole(std::string const& name, Json const& h, Json const& w, Passes& p) {
      if (w.is_null()) {
         if (!h.is_null()) p.removals[name] = nullptr;
      } else if (h != w) {
         p.data[name] = w;
      }
   }

   // Going from {a: 1, b: 2} to {b: 3, c: 4} gives the removal a: null and the data b: 3, c: 4.
   // Entries that are equal on both sides appear in neither.
   static void keyed(std::string const& name, Json const& h, Json const& w, Passes& p) {
      if (h.is_object())
         for (auto const& [key, value] : h.items())
            if (member(w, key).is_null()) p.removals[name][key] = nullptr;
      if (w.is_object())
         for (auto const& [key, value] : w.items())
            if (!value.is_null() && member(h, key) != value) p.data[name][key] = value;
   }

   static void added(std::string const& name, Json const& h, Json const& w, Passes& p) {
      // Holds only the elements the set does not have yet; a missing set counts as empty.
      Json more = Json::array();
      for (auto const& e : w)
         if (!h.is_array() || std::find(h.begin(), h.end(), e) == h.end()) more.push_back(e);
      if (!more.empty()) p.data[name] = std::move(more);
   }

   // One nested entity: diffed in place, or made afresh.
   Passes nested(Kiv::TypeInfo const& t, Json const& h, Json const& w, bool& fresh,
                 bool& remove) const {
      Passes sub;
      // A null h means that there is no entity to diff against, either because none exists or
      // because the caller wants it replaced.
      fresh = h.is_null();
      remove = false;
      if (!fresh && !entity(t, h, w, sub)) {
         // The partial diff assumed that the old entity stays, so it is thrown away.
         sub = Passes{};
         fresh = remove = true;
      }
      // Against an empty object no set can have an element too many, so this diff cannot fail and
      // its result is ignored. Creation arguments are written too, as the empty object has none.
      if (fresh) entity(t, Json::object(), w, sub);
      return sub;
   }

   static void attach(Json& removals, Json& data, Json& markers, Passes&& sub, bool fresh) {
      if (!sub.removals.empty()) removals = std::move(sub.removals);
      // A fresh entity gets a data patch even if it is empty, so that one without any values is
      // still created. Patches left null tell the caller that there is nothing to write.
      if (fresh || !sub.data.empty()) data = std::move(sub.data);
      if (!sub.markers.empty()) markers = std::move(sub.markers);
   }

   void child(Kiv::TypeInfo const& t, std::string const& name, Json const& h, Json const& w,
              Passes& p) const {
      if (w.is_null()) {
         if (!h.is_null()) p.removals[name] = nullptr;
         return;
      }
      // A single child made with other arguments is replaced by its factory.
      Json const& have = !h.is_null() && argsDiffer(t, h, w) ? Json() : h;
      bool fresh = false, remove = false;
      Passes sub = nested(t, have, w, fresh, remove);
      // Set when the child could not be changed in place, such as when a set inside it must
      // shrink. A fresh diff has no removals of its own, so this null is not overwritten below.
      if (remove) p.removals[name] = nullptr;
      Json removals, data, markers;
      attach(removals, data, markers, std::move(sub), fresh);
      if (!removals.is_null()) p.removals[name] = std::move(removals);
      if (!data.is_null()) p.data[name] = std::move(data);
      if (!markers.is_null()) p.markers[name] = std::move(markers);
   }

   void entries(Kiv::TypeInfo const& t, std::string const& name, Json const& h, Json const& w,
                Passes& p) const {
      if (h.is_object())
         for (auto const& [key, value] : h.items())
            if (member(w, key).is_null()) p.removals[name][key] = nullptr;
      if (!w.is_object()) return;
      for (auto const& [key, value] : w.items()) {
         if (value.is_null()) continue;
         // A keyed entry made with other arguments must be removed first:
         // its factory refuses to make it again.
         Json const& old = member(h, key);
         // An entry that does not exist yet has nothing to remove, so it is never a renewal.
         bool const renew = !old.is_null() && argsDiffer(t, old, value);
         bool fresh = false, remove = false;
         Passes sub = nested(t, renew ? Json() : old, value, fresh, remove);
         // Works as a pair with the fresh data below: the first write deletes the entry and the
         // second makes it again under the same key.
         if (remove || renew) p.removals[name][key] = nullptr;
         Json removals, data, markers;
         attach(removals, data, markers, std::move(sub), fresh);
         if (!removals.is_null()) p.removals[name][key] = std::move(removals);
         if (!data.is_null()) p.data[name][key] = std::move(data);
         if (!markers.is_null()) p.markers[name][key] = std::move(markers);
      }
   }

   std::vector<std::string> const& markers_;
};

Json jsonOf(Kiv::Entity const& e) {
   return Kiv::entityValueJson(e);
}

void apply(Kiv::Entity& out, Kiv::TypeInfo const& t, Json const& patch) {
   // With nothing to change there is no write, so a merge that finds the output up to date does
   // not touch it.
   if (!patch.empty()) t.json->fromJson(out, patch);
}

}  // namespace

void mirrorJson(Kiv::Entity& out, Json const& wanted, std::vector<std::string> const& markers) {
   auto const* t = out.typeInfo();
   auto const* codec = jsonCodec(t);
   // The diff needs both directions of the codec: toJson for the present state and fromJson for
   // the writes. Without them the output is left as it is.
   if (!codec || !codec->toJson || !codec->fromJson) return;
   Passes p;
   // The output itself cannot be made afresh; its own sets only grow.
   Differ(markers).entity(*t, jsonOf(out), wanted, p);
   // The order matters: an entry to be made again is in both removals and data, and writing its
   // data first would let the removal delete the new one. Markers come last, when the data they go
   // with is in place.
   apply(out, *t, p.removals);
   apply(out, *t, p.data);
   apply(out, *t, p.markers);
}

void mergeJson(Kiv::TypeInfo const& type, Json& merged, Json const& input) {
   if (!input.is_object()) return;
   for (auto const& a : type.allAttrs()) {
      // Arguments are not merged. At the top level the output already has its own, and in a nested
      // container those of the first input to name the entry stay.
      if (!input.contains(a.name) || isArg(a)) continue;
      Json const& from = input[a.name];
      auto const* nested = a.kind == Kiv::AttrKind::entities ? nestedType(a) : nullptr;
      if (!nested || !from.is_object()) {
         // The later input replaces the whole attribute, sets and keyed values included; nothing
         // is joined.
         merged[a.name] = from;
         continue;
      }
      Json& into = merged[a.name];
      if (!into.is_object()) into = Json::object();
      for (auto const& [key, value] : from.items()) {
         // If two inputs both have an entry m, a container m ends up with the entries of both,
         // such as 10 from one and 20 from the other. Any other m is taken whole from the later
         // input.
         if (isContainer(*nested) && into.contains(key))
            mergeJson(*nested, into[key], value);
         else
            into[key] = value;
      }
   }
}

// One followed entity.
struct ConfigMergeSm::Watch : Pelko::Subscriber {
   Watch(ConfigMergeSm* owner, Kiv::Entity const& e, std::vector<Pelko::FieldId> ids)
       : Pelko::Subscriber(owner, &Watch::dispatch), entity(&e), attrs(std::move(ids)) {
      e.publisher().subscriberAdd(this, false);
   }

   bool follows(Pelko::FieldId attr) const {
      return attrs.empty() || std::find(attrs.begin(), attrs.end(), attr) != attrs.end();
   }

   // An empty list means every attribute and so absorbs any other: {1} widened by {} becomes {},
   // while {1} widened by {2, 1} becomes {1, 2}.
   void widen(std::vector<Pelko::FieldId> const& more) {
      if (attrs.empty()) return;
      if (more.empty()) {
         attrs.clear();
         return;
      }
      for (auto id : more)
         if (!follows(id)) attrs.push_back(id);
   }

   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                        void const*, void const*) {
      auto* watch = static_cast<Watch*>(sub);
      if (!watch->follows(attr)) return;
      // The merge may drop this watch: nothing of it is used afterwards.
      auto* sm = static_cast<ConfigMergeSm*>(watch->owner());
      // Keeps the state machine alive through the merge, in case a handler drops its last
      // reference. One that is not held by reference is left unanchored.
      Pelko::AnchorPtr<ConfigMergeSm> anchor(sm->references() ? sm : nullptr);
      try {
         sm->handleInputChange();
      } catch (std::exception const& e) {
         // An exception ends here, so it does not unwind into the publisher that is delivering the
         // change.
         Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
      }
   }

   // Keeps the entity, so that its address is not reused while followed.
   Pelko::Ptr<Kiv::Entity const> entity;
   std::vector<Pelko::FieldId> attrs;  // empty: every attribute
   // Cleared at the start of a merge and set by follow; a watch still unmarked after the inputs
   // were visited is removed.
   bool marked = true;
};

ConfigMergeSm::ConfigMergeSm(Pelko::Ptr<Kiv::Dir const> inputDir,
                             Pelko::Ptr<Kiv::Entity const> cliInput, Pelko::Ptr<Kiv::Entity> output,
                             std::vector<std::string> markers)
    : inputDir_(std::move(inputDir)),
      cliInput_(std::move(cliInput)),
      output_(std::move(output)),
      markers_(std::move(markers)) {}

nlohmann::json ConfigMergeSm::emptyOutput() const {
   return nlohmann::json::object();
}

ConfigMergeSm::~ConfigMergeSm() {
   unfollowAll();
}

void ConfigMergeSm::start() {
   // Set before merging, because handleInputChange ignores changes while it is false.
   following_ = true;
   merge();
}

void ConfigMergeSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   if (!active) {
      // This also clears following_, so turning notifications on again runs a full merge, which
      // picks up what changed in between.
      unfollowAll();
   } else if (!following_) {
      start();
   }
}

void ConfigMergeSm::handleInputChange() {
   if (zombie() || !following_) return;
   if (merging_) {
      // A write of the output led back here: merge once more afterwards.
      pending_ = true;
      return;
   }
   // Clears merging_ even if merge throws; left set, it would make later changes record themselves
   // as pending and never merge.
   struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
   } guard{merging_};
   merging_ = true;
   do {
      // Cleared before the merge, so that a change arriving during it asks for another round.
      // following_ is tested again because a handler may have switched the merge off meanwhile.
      pending_ = false;
      merge();
   } while (pending_ && following_);
}

// The first call for an entity in a merge replaces the attributes followed since the last one;
// further calls in the same merge widen them.
void ConfigMergeSm::follow(Kiv::Entity const& e, std::vector<Pelko::FieldId> attrs) {
   auto& watch = watches_[&e];
   if (!watch) {
      watch = std::make_unique<Watch>(this, e, std::move(attrs));
   } else if (!watch->marked) {
      watch->attrs = std::move(attrs);
      watch->marked = true;
   } else {
      watch->widen(attrs);
   }
}

void ConfigMergeSm::unfollowAll() {
   following_ = false;
   watches_.clear();
}

void ConfigMergeSm::merge() {
   for (auto& [e, watch] : watches_) watch->marked = false;
   auto const* type = output_ ? output_->typeInfo() : nullptr;
   // Attributes set in this start value are mirrored to the output even if no input names them.
   Json wanted = emptyOutput();
   auto take = [&](Kiv::Entity const& input) {
      followInput(input);
      // Without a typed output the inputs are still followed, but nothing is folded.
      if (type) mergeJson(*type, wanted, jsonOf(input));
   };
   if (inputDir_) {
      // Following the entries brings a new merge when an input is added to the directory or taken
      // out.
      follow(*inputDir_, {Kiv::Dir::Attr::entry});
      inputDir_->entityPtrIteratorConst([&](std::string const&, Pelko::Ptr<Kiv::Entity> const& e) {
         if (e && isInput(*e)) take(*e);
      });
   }
   // Taken last, so its values win over those from the directory.
   if (cliInput_) take(*cliInput_);
   // Must wait until every input has been visited, or watches still in use would be dropped.
   std::erase_if(watches_, [](auto const& w) { return !w.second->marked; });
   if (output_) mirrorJson(*output_, wanted, markers_);
}

}  // namespace Kiv
