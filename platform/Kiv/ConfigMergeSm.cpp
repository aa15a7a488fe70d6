#include "platform/Kiv/ConfigMergeSm.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/WorkCount.h"

namespace Kiv {

namespace {

using Json = nlohmann::json;

Json const& member(Json const& object, std::string const& key) {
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

bool argsDiffer(Kiv::TypeInfo const& t, Json const& have, Json const& want) {
   for (auto const& a : t.allAttrs())
      if (isArg(a) && want.contains(a.name) && member(have, a.name) != member(want, a.name))
         return true;
   return false;
}

// A type that only groups keyed entries (a map type's class-maps): inputs
// merge inside it instead of replacing it.
bool isContainer(Kiv::TypeInfo const& t) {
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
               if (w.is_null() || h == w) break;
               if (!isMarker(a.name))
                  p.data[a.name] = w;
               else if (!h.is_null() || !atStart(w))
                  p.markers[a.name] = w;
               break;
            case Kiv::AttrKind::optional:
               whole(a.name, h, w, p);
               break;
         }
      }
      return inPlace;
   }

private:
   // A marker a fresh entry holds at its start (a version 0) is no commit:
   // the entry is made with it, and it is not written.
   static bool atStart(Json const& w) { return w.is_number() && w == 0; }

   bool isMarker(std::string const& name) const {
      return std::find(markers_.begin(), markers_.end(), name) != markers_.end();
   }

   static void whole(std::string const& name, Json const& h, Json const& w, Passes& p) {
      if (w.is_null()) {
         if (!h.is_null()) p.removals[name] = nullptr;
      } else if (h != w) {
         p.data[name] = w;
      }
   }

   static void keyed(std::string const& name, Json const& h, Json const& w, Passes& p) {
      if (h.is_object())
         for (auto const& [key, value] : h.items())
            if (member(w, key).is_null()) p.removals[name][key] = nullptr;
      if (w.is_object())
         for (auto const& [key, value] : w.items())
            if (!value.is_null() && member(h, key) != value) p.data[name][key] = value;
   }

   static void added(std::string const& name, Json const& h, Json const& w, Passes& p) {
      Json more = Json::array();
      for (auto const& e : w)
         if (!h.is_array() || std::find(h.begin(), h.end(), e) == h.end()) more.push_back(e);
      if (!more.empty()) p.data[name] = std::move(more);
   }

   // One nested entity: diffed in place, or made afresh.
   Passes nested(Kiv::TypeInfo const& t, Json const& h, Json const& w, bool& fresh,
                 bool& remove) const {
      Passes sub;
      fresh = h.is_null();
      remove = false;
      if (!fresh && !entity(t, h, w, sub)) {
         sub = Passes{};
         fresh = remove = true;
      }
      if (fresh) entity(t, Json::object(), w, sub);
      return sub;
   }

   static void attach(Json& removals, Json& data, Json& markers, Passes&& sub, bool fresh) {
      if (!sub.removals.empty()) removals = std::move(sub.removals);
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
         bool const renew = !old.is_null() && argsDiffer(t, old, value);
         bool fresh = false, remove = false;
         Passes sub = nested(t, renew ? Json() : old, value, fresh, remove);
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
   if (!patch.empty()) t.json->fromJson(out, patch);
}

bool hasJson(Kiv::TypeInfo const* t) {
   auto const* codec = jsonCodec(t);
   return codec && codec->toJson && codec->fromJson;
}

// Writes what turns `have` (what out holds, or the part of it in question)
// into `wanted`. The output itself cannot be made afresh; its own sets only
// grow.
void mirror(Kiv::Entity& out, Kiv::TypeInfo const& t, Json const& have, Json const& wanted,
            std::vector<std::string> const& markers) {
   Passes p;
   Differ(markers).entity(t, have, wanted, p);
   apply(out, t, p.removals);
   apply(out, t, p.data);
   apply(out, t, p.markers);
}

// Writes `wanted` (the JSON value of an entity of out's type) into out,
// publishing only what differs: first the removals, then the data, then
// the attributes named in markers. An entry whose set attribute lost
// elements, or whose creation arguments differ, is made afresh.
void mirrorJson(Kiv::Entity& out, Json const& wanted, std::vector<std::string> const& markers) {
   if (hasJson(out.typeInfo())) mirror(out, *out.typeInfo(), jsonOf(out), wanted, markers);
}

// Merges the JSON value `input` of an input into `merged`, by the rule of
// ConfigMergeSm; `type` is the output's type.
void mergeJson(Kiv::TypeInfo const& type, Json& merged, Json const& input) {
   if (!input.is_object()) return;
   for (auto const& a : type.allAttrs()) {
      if (!input.contains(a.name) || isArg(a)) continue;
      Json const& from = input[a.name];
      auto const* nested = a.kind == Kiv::AttrKind::entities ? nestedType(a) : nullptr;
      if (!nested || !from.is_object()) {
         merged[a.name] = from;
         continue;
      }
      Json& into = merged[a.name];
      if (!into.is_object()) into = Json::object();
      for (auto const& [key, value] : from.items()) {
         if (isContainer(*nested) && into.contains(key))
            mergeJson(*nested, into[key], value);
         else
            into[key] = value;
      }
   }
}

Pelko::WorkCount entriesMergedCount("Kiv::ConfigMergeSm entries merged");

std::vector<Pelko::FieldId> const noCommit;

}  // namespace

// What one merge covers: below the output's own values, which every merge
// compares, keyed entries by attribute and key text, each merged whole or,
// for a container, as its own values and the entries scoped below it.
struct ConfigMergeSm::Scope {
   using Step = std::pair<std::string, std::string>;

   Scope& at(std::string const& attr, std::string const& key) {
      auto& sub = children[Step(attr, key)];
      if (!sub) sub = std::make_unique<Scope>();
      return *sub;
   }

   bool whole = false;
   std::map<Step, std::unique_ptr<Scope>> children;
};

namespace {

// The part of `j` (the JSON value of an entity of type t) that `scope`
// covers.
template <class Scope>
Json scopedJson(Json const& j, Kiv::TypeInfo const& t, Scope const& scope) {
   if (scope.whole) return j;
   Json out = Json::object();
   for (auto const& a : t.allAttrs())
      if (a.kind != Kiv::AttrKind::entities && j.contains(a.name)) out[a.name] = j[a.name];
   for (auto const& [step, sub] : scope.children) {
      Json const& value = member(member(j, step.first), step.second);
      if (value.is_null()) continue;
      auto const* a = t.attr(step.first);
      auto const* nested = a ? nestedType(*a) : nullptr;
      out[step.first][step.second] = nested ? scopedJson(value, *nested, *sub) : value;
   }
   return out;
}

}  // namespace

// One followed entity: the input directory, an input, a container of an
// input or an entry; it holds the followed entities below it by collection
// and key.
struct ConfigMergeSm::Watch : Pelko::Subscriber {
   enum class Role { dir, input, container, entry };
   using Slot = std::pair<MergeColl const*, std::string>;

   Watch(ConfigMergeSm* owner, Kiv::Entity const& e, Role r)
       : Pelko::Subscriber(owner, &Watch::dispatch), entity(&e), role(r) {
      e.publisher().subscriberAdd(this, false);
   }

   ConfigMergeSm& sm() const { return *static_cast<ConfigMergeSm*>(owner()); }

   bool follows(Pelko::FieldId attr) const {
      switch (role) {
         case Role::dir:
            return attr == Kiv::Dir::Attr::entry;
         case Role::input:
            return true;
         case Role::container:
            return sm().collOf(entity->typeInfo(), attr) != nullptr;
         case Role::entry:
            return std::find(commit->begin(), commit->end(), attr) != commit->end();
      }
      return false;
   }

   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                        void const* key, void const*) {
      auto* watch = static_cast<Watch*>(sub);
      if (!watch->follows(attr)) return;
      auto* sm = &watch->sm();
      Pelko::AnchorPtr<ConfigMergeSm> anchor(sm->references() ? sm : nullptr);
      Pelko::endingOnUncaught(__FILE__, __LINE__, [&] { sm->changed(*watch, attr, key); });
   }

   // Marks in `scope` (this watch's place) everything below this watch.
   void scopeAll(Scope& scope) const {
      if (role == Role::entry) {
         scope.whole = true;
         return;
      }
      for (auto const& [slot, child] : children)
         child->scopeAll(scope.at(slot.first->attr, slot.second));
   }

   std::size_t size() const {
      std::size_t n = 1;
      for (auto const& [slot, child] : children) n += child->size();
      return n;
   }

   std::size_t entries() const {
      std::size_t n = role == Role::entry ? 1 : 0;
      for (auto const& [slot, child] : children) n += child->entries();
      return n;
   }

   // Keeps the entity, so that its address is not reused while followed.
   Pelko::Ptr<Kiv::Entity const> entity;
   Role role;
   Watch* parent = nullptr;
   MergeColl const* coll = nullptr;  // the collection of parent holding it
   std::string key;
   std::vector<Pelko::FieldId> const* commit = &noCommit;
   std::map<Slot, std::unique_ptr<Watch>> children;
};

// One input, by its directory entry (or as the command line's).
struct ConfigMergeSm::Input {
   std::string name;
   bool cli = false;
   std::unique_ptr<Watch> root;
};

ConfigMergeSm::ConfigMergeSm(Pelko::Ptr<Kiv::Dir const> inputDir,
                             Pelko::Ptr<Kiv::Entity const> cliInput, Pelko::Ptr<Kiv::Entity> output,
                             std::vector<std::string> markers, MergeShape shape)
    : inputDir_(std::move(inputDir)),
      cliInput_(std::move(cliInput)),
      output_(std::move(output)),
      markers_(std::move(markers)),
      shape_(std::move(shape)) {}

Pelko::Ptr<Kiv::Entity const> ConfigMergeSm::emptyOutput() const {
   return nullptr;
}

struct ConfigMergeSm::JsonForms {
   // The output's value with no input.
   static Json empty(ConfigMergeSm const& sm) {
      auto const none = sm.emptyOutput();
      return none ? jsonOf(*none) : Json::object();
   }
   // The part of an input or of the output that a scope covers.
   static Json scoped(ConfigMergeSm const& sm, Kiv::Entity const& e, Scope const& scope,
                      bool input) {
      if (scope.whole) {
         if (input) entriesMergedCount.add();
         return jsonOf(e);
      }
      Json j = Json::object();
      if (auto const* codec = jsonCodec(e.typeInfo()); codec && codec->attrsToJson)
         codec->attrsToJson(e, j);
      for (auto const& [step, sub] : scope.children) {
         auto const* coll = sm.collOf(e.typeInfo(), step.first);
         if (auto const* child = coll ? coll->find(e, step.second) : nullptr)
            j[step.first][step.second] = scoped(sm, *child, *sub, input);
      }
      return j;
   }
};

ConfigMergeSm::~ConfigMergeSm() {
   unfollowAll();
}

Pelko::WorkCount const& ConfigMergeSm::entriesMerged() {
   return entriesMergedCount;
}

std::size_t ConfigMergeSm::followed() const {
   std::size_t n = dirWatch_ ? 1 : 0;
   for (auto const& in : inputs_) n += in.root->size();
   return n;
}

void ConfigMergeSm::start() {
   following_ = true;
   merge();
}

void ConfigMergeSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   if (!active) {
      unfollowAll();
   } else if (!following_) {
      start();
   }
}

// Runs one merge. A write of the output that leads back here merges
// everything once more afterwards.
template <class Fn>
void ConfigMergeSm::guarded(Fn&& first) {
   if (zombie() || !following_) return;
   if (merging_) {
      pending_ = true;
      return;
   }
   struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
   } guard{merging_};
   merging_ = true;
   pending_ = false;
   first();
   while (pending_ && following_) {
      pending_ = false;
      merge();
   }
}

void ConfigMergeSm::handleInputChange() {
   guarded([&] { merge(); });
}

void ConfigMergeSm::changed(Watch& watch, Pelko::FieldId attr, void const* key) {
   guarded([&] {
      Scope scope;
      if (watch.role == Watch::Role::dir)
         syncInputs(&scope);
      else
         scopeOfChange(watch, attr, key, scope);
      mergeScope(scope);
   });
}

// The scope of one followed change; follows what the change adds and drops
// what it removes.
void ConfigMergeSm::scopeOfChange(Watch& watch, Pelko::FieldId attr, void const* key,
                                  Scope& scope) {
   std::vector<Watch const*> path;
   for (Watch const* w = &watch; w->parent; w = w->parent) path.push_back(w);
   Scope* at = &scope;
   for (auto it = path.rbegin(); it != path.rend(); ++it)
      at = &at->at((*it)->coll->attr, (*it)->key);
   if (watch.role == Watch::Role::entry) {
      at->whole = true;
      return;
   }
   auto const* coll = collOf(watch.entity->typeInfo(), attr);
   if (!coll) return;  // an input's own value: every merge compares those
   std::string const k = coll->keyText(key);
   Scope& entry = at->at(coll->attr, k);
   Watch::Slot const slot(coll, k);
   Kiv::Entity const* now = coll->find(*watch.entity, k);
   auto it = watch.children.find(slot);
   if (it != watch.children.end()) {
      it->second->scopeAll(entry);
      if (it->second->entity.ptr() == now) return;
      watch.children.erase(it);
   }
   if (!now) return;
   auto child = watchOf(*now, &watch, coll, k);
   child->scopeAll(entry);
   watch.children.emplace(slot, std::move(child));
}

std::unique_ptr<ConfigMergeSm::Watch> ConfigMergeSm::watchOf(Kiv::Entity const& e, Watch* parent,
                                                             MergeColl const* coll,
                                                             std::string key) {
   auto const* type = e.typeInfo();
   auto role = !parent                      ? Watch::Role::input
               : type && isContainer(*type) ? Watch::Role::container
                                            : Watch::Role::entry;
   auto watch = std::make_unique<Watch>(this, e, role);
   watch->parent = parent;
   watch->coll = coll;
   watch->key = std::move(key);
   if (role == Watch::Role::entry) {
      if (auto const* entry = entryOf(type)) watch->commit = &entry->commit;
   } else {
      syncChildren(*watch);
   }
   return watch;
}

// Follows the entries of a followed input or container, keeping the watches
// of the entities it followed already.
void ConfigMergeSm::syncChildren(Watch& watch) {
   auto const* type = watch.entity->typeInfo();
   auto const* codec = jsonCodec(type);
   auto old = std::move(watch.children);
   watch.children.clear();
   if (!codec || !codec->forEachChild) return;
   codec->forEachChild(
       *watch.entity,
       Kiv::ChildVisitor([&](char const* attr, std::string const& key, Kiv::Entity const& child) {
          auto const* coll = collOf(type, std::string(attr));
          if (!coll) return;
          Watch::Slot slot(coll, key);
          auto it = old.find(slot);
          if (it != old.end() && it->second->entity.ptr() == &child) {
             auto kept = std::move(it->second);
             old.erase(it);
             if (kept->role != Watch::Role::entry) syncChildren(*kept);
             watch.children.emplace(std::move(slot), std::move(kept));
             return;
          }
          watch.children.emplace(std::move(slot), watchOf(child, &watch, coll, key));
       }));
}

// Follows the inputs in merge order: the directory's, then the command
// line's. With a scope, the watches kept are current and the scope gets
// everything of the inputs that come and go; without, every kept watch is
// brought up to date.
void ConfigMergeSm::syncInputs(Scope* scope) {
   auto old = std::move(inputs_);
   inputs_.clear();
   auto take = [&](std::string const& name, bool cli, Kiv::Entity const& e) {
      for (auto& in : old) {
         if (!in.root || in.cli != cli || in.name != name || in.root->entity.ptr() != &e) continue;
         if (!scope) syncChildren(*in.root);
         inputs_.push_back(Input{name, cli, std::move(in.root)});
         return;
      }
      inputs_.push_back(Input{name, cli, watchOf(e, nullptr, nullptr, name)});
      if (scope) inputs_.back().root->scopeAll(*scope);
   };
   if (inputDir_)
      inputDir_->entityPtrIteratorConst(
          [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& e) {
             if (e && isInput(*e)) take(name, false, *e);
          });
   if (cliInput_) take({}, true, *cliInput_);
   if (scope)
      for (auto const& in : old)
         if (in.root) in.root->scopeAll(*scope);
}

MergeColl const* ConfigMergeSm::collOf(TypeInfo const* owner, Pelko::FieldId id) const {
   for (auto const& c : shape_.colls)
      if (c.owner == owner && c.id == id) return &c;
   return nullptr;
}

MergeColl const* ConfigMergeSm::collOf(TypeInfo const* owner, std::string const& attr) const {
   for (auto const& c : shape_.colls)
      if (c.owner == owner && c.attr == attr) return &c;
   return nullptr;
}

MergeEntry const* ConfigMergeSm::entryOf(TypeInfo const* type) const {
   for (auto const& e : shape_.entries)
      if (e.type == type) return &e;
   return nullptr;
}

void ConfigMergeSm::unfollowAll() {
   following_ = false;
   dirWatch_.reset();
   inputs_.clear();
}

void ConfigMergeSm::merge() {
   if (inputDir_ && !dirWatch_)
      dirWatch_ = std::make_unique<Watch>(this, *inputDir_, Watch::Role::dir);
   syncInputs(nullptr);
   auto const* type = output_ ? output_->typeInfo() : nullptr;
   auto wanted = JsonForms::empty(*this);
   for (auto const& in : inputs_) {
      entriesMergedCount.add(in.root->entries());
      if (type) mergeJson(*type, wanted, jsonOf(*in.root->entity));
   }
   if (output_) mirrorJson(*output_, wanted, markers_);
}

// Merges what a scope covers: the same as merging everything, where nothing
// outside the scope changed.
void ConfigMergeSm::mergeScope(Scope const& scope) {
   auto const* type = output_ ? output_->typeInfo() : nullptr;
   if (!hasJson(type)) return;
   auto wanted = scopedJson(JsonForms::empty(*this), *type, scope);
   for (auto const& in : inputs_)
      mergeJson(*type, wanted, JsonForms::scoped(*this, *in.root->entity, scope, true));
   mirror(*output_, *type, JsonForms::scoped(*this, *output_, scope, false), wanted, markers_);
}

}  // namespace Kiv
