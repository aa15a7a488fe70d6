/*
 * Turns the lines of a change file into checked Change values, and later applies them to the
 * entity manager. While parsing, each change with a known type is tried on a scratch entity for
 * its path, built from the state and kept from line to line, so that it is judged after the
 * changes above it. applyChange then runs the same deleteEntry and fillEntity on the real entity.
 * A delete that finds nothing passes the trial and is reported only there, since the agent may
 * have changed what the entity holds by then.
 */
#include "host/Changes.h"

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "host/InputError.h"
#include "host/JsonReader.h"
#include "host/Options.h"
#include "host/PlatformInputs.h"
#include "host/StateFile.h"
#include "host/ValueDomains.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

namespace {

// The result has at least one part: "a//b" gives "a", "", "b", and an empty path gives one empty
// string. Callers may therefore take front() without a check.
std::vector<std::string> split(std::string const& path) {
   std::vector<std::string> out;
   std::size_t start = 0;
   while (true) {
      auto slash = path.find('/', start);
      // With no slash left, npos - start is at least as long as the rest, so substr takes all of
      // it.
      out.push_back(path.substr(start, slash - start));
      if (slash == std::string::npos) return out;
      start = slash + 1;
   }
}

// Puts back together the parts from `from` up to but not including `to`; a `to` beyond the end is
// cut to the end.
std::string joined(std::vector<std::string> const& parts, std::size_t from = 0,
                   std::size_t to = std::string::npos) {
   std::string out;
   for (std::size_t i = from; i < parts.size() && i < to; ++i)
      out += (i == from ? "" : "/") + parts[i];
   return out;
}

// A delete that names a value: refused whatever the entity holds then.
struct ValueDeleteError : Kiv::JsonError {
   using Kiv::JsonError::JsonError;
};

constexpr char const* notDeletable =
    "cannot be deleted: only entries, optional values and nested entities can be (set a value "
    "instead)";

// One attribute of an entity by name and key text, without a copy of the
// entity.
Kiv::EntryLookup lookup(Kiv::Entity& e, std::string const& attr, std::string const* key) {
   auto const* codec = Kiv::jsonCodec(e.typeInfo());
   return codec && codec->lookup ? codec->lookup(e, attr, key) : Kiv::EntryLookup{};
}

// The longest run of segments from `from` on that, joined, `exists`;
// returns how many segments it takes (0: none) and the name in `name`.
template <class Exists>
std::size_t longestName(std::vector<std::string> const& segs, std::size_t from,
                        Exists const& exists, std::string& name) {
   // Longest first, because a key may itself hold slashes. With segments intfConfig, Ethernet3, 1
   // and from = 1, "Ethernet3/1" is tried before "Ethernet3"; a hit on the first returns 2. An
   // empty run is not tried, so 0 can only mean no match.
   for (std::size_t to = segs.size(); to > from; --to) {
      auto candidate = joined(segs, from, to);
      if (exists(candidate)) {
         name = std::move(candidate);
         return to - from;
      }
   }
   return 0;
}

// Removes what {attr: inner} names in e (null removes an entry, an optional
// value or a nested entity).
void removeIn(Kiv::Entity& e, std::string const& attr, nlohmann::json inner) {
   // The doubled braces make the object {attr: inner}, not an array, because the list's one
   // element is a pair that starts with a string.
   Kiv::entityFromJson(e, nlohmann::json{{attr, std::move(inner)}});
}

}  // namespace

// Walks the path through the entities it names, by their reflection, so
// that a delete costs what it removes whatever else the entity holds.
void deleteEntry(Kiv::Entity& e, std::string const& entryPath) {
   if (entryPath.empty()) throw Kiv::JsonError("", "nothing to delete: the path is empty");
   auto const segs = split(entryPath);
   auto const n = segs.size();
   auto const nothing = [&](std::size_t to) {
      return Kiv::JsonError(joined(segs, 0, to), "nothing there to delete");
   };
   Kiv::Entity* at = &e;
   // i counts the segments used so far and `at` is the entity they lead to. Each pass uses at
   // least one segment, then steps into a nested entity, deletes or throws, so the last segment is
   // settled inside the loop.
   for (std::size_t i = 0; i < n;) {
      if (auto* dir = dynamic_cast<Kiv::Dir*>(at)) {
         std::string name;
         auto const entry = [&](std::string const& c) {
            // A name that is an attribute of the directory is not taken as an entry; it falls
            // through to the attribute code below.
            return !attributeOf(dir->typeInfo(), c) && dir->entry(c);
         };
         if (auto const used = longestName(segs, i, entry, name)) {
            i += used;
            if (i == n) {
               dir->entryDel(name);
               return;
            }
            at = dir->entry(name).ptr();
            continue;
         }
      }
      auto const& attr = segs[i];
      auto const* a = attributeOf(at->typeInfo(), attr);
      if (!a) throw nothing(i + 1);
      ++i;
      switch (a->kind) {
         case Kiv::AttrKind::value:
         case Kiv::AttrKind::counter:
            // Refused before any lookup, as no content could make a plain value deletable. The
            // separate error type lets check() report it while the file is read.
            if (i == n)
               throw ValueDeleteError(joined(segs),
                                      "a value is set, not deleted: write it whole in \"value\"");
            // With segments left over, a value goes the way of an optional: absent, there is
            // nothing to delete; present, a part of it cannot be deleted.
            [[fallthrough]];
         case Kiv::AttrKind::optional:
            if (!lookup(*at, attr, nullptr).found) throw nothing(i);
            if (i < n)
               throw ValueDeleteError(joined(segs),
                                      "a part of a value is set with the whole value, not "
                                      "deleted: write the value whole in \"value\"");
            removeIn(*at, attr, nullptr);
            return;
         case Kiv::AttrKind::entity: {
            auto* child = lookup(*at, attr, nullptr).child;
            if (!child) throw nothing(i);
            if (i == n) {
               removeIn(*at, attr, nullptr);
               return;
            }
            at = child;
            continue;
         }
         case Kiv::AttrKind::set:
            if (i < n)
               throw Kiv::JsonError(joined(segs, 0, i),
                                    "the members of a set cannot be deleted one by one");
            throw Kiv::JsonError(joined(segs), notDeletable);
         case Kiv::AttrKind::ref:
            if (i < n) throw nothing(i + 1);
            throw Kiv::JsonError(joined(segs), notDeletable);
         default:
            break;
      }
      // A keyed collection: all of it, or the entry its longest key names.
      if (i == n) {
         // The keys are gathered first and removed in one call afterwards, so the collection does
         // not change while it is walked. Keys 1 and 2 give {"1": null, "2": null}.
         nlohmann::json each = nlohmann::json::object();
         Kiv::jsonCodec(at->typeInfo())
             ->forEachKey(*at, attr,
                          Kiv::KeyVisitor([&](std::string const& k) { each[k] = nullptr; }));
         removeIn(*at, attr, std::move(each));
         return;
      }
      std::string key;
      auto const has = [&](std::string const& c) { return lookup(*at, attr, &c).found; };
      // For "intfConfig/Ethernet1/txQueueConfig/3" the tries after intfConfig are
      // "Ethernet1/txQueueConfig/3", "Ethernet1/txQueueConfig" and "Ethernet1". When the last one
      // hits, the walk goes on inside that entry with txQueueConfig, where key 3 is the end of the
      // path and is removed.
      auto const used = longestName(segs, i, has, key);
      if (!used) throw nothing(i + 1);
      i += used;
      if (i == n) {
         removeIn(*at, attr, nlohmann::json{{key, nullptr}});
         return;
      }
      // Only an entry that is itself an entity can be walked into; an entry of another keyed
      // collection is a value, written as a whole.
      if (a->kind != Kiv::AttrKind::entities)
         throw ValueDeleteError(joined(segs),
                                "a part of a value is set with the whole value, not deleted: "
                                "write the value whole in \"value\"");
      at = lookup(*at, attr, &key).child;
   }
}

namespace {

// One reader serves one file, its lines read in order, because last, typeOf and scratch carry over
// from each line to the next. It holds references to the file name, the known paths and the state,
// which must outlive it.
struct ChangeReader {
   std::string const& file;
   KnownPaths const& known;
   Json const& state;
   std::map<std::string, std::string> typeOf;  // the type each path has by now
   std::map<std::string, Pelko::Ptr<Kiv::Entity>> scratch;
   Pelko::Duration last = 0;

   std::string where(std::size_t line) const { return file + ":" + std::to_string(line); }

   [[noreturn]] void fail(std::size_t line, std::string const& what) const {
      throw InputError(where(line) + ": " + what);
   }

   // Faults inside a line's value are named by its path and attribute.
   static std::string placeInLine(std::vector<std::string> const& keys, Json const& partial) {
      // Under "value" the keys after the first name the attribute; any other key is named by
      // itself. The path comes from `partial` when that holds it as a string, otherwise "?" takes
      // its place.
      if (keys.empty()) return "";
      if (keys[0] != "value" || keys.size() < 2) return "key " + Kiv::quoted(keys[0]);
      auto const path =
          partial.is_object() && partial.contains("path") && partial["path"].is_string()
              ? partial["path"].get<std::string>()
              : std::string("?");
      return placeText("", path, joinedKeys(keys, 1), "");
   }

   // The steps depend on their order: a given type is recorded before typeAt looks it up, and
   // check() needs the finished Change. Any fault throws, and parseChanges does not catch it, so
   // one bad line rejects the file.
   Change read(std::string const& text, std::size_t line) {
      auto j = parseInputJson(text, where(line), placeInLine);
      if (!j.is_object()) fail(line, "expected a JSON object");
      for (auto const& [k, _] : j.items())
         if (k != "at" && k != "path" && k != "type" && k != "value" && k != "delete")
            fail(line, "unknown key " + Kiv::quoted(k) +
                           " (a change holds at, path, type, value, delete)");
      Change c;
      c.line = line;
      c.at = timeOf(j, line);
      c.path = stringOf(j, "path", line);
      if (c.path.empty()) fail(line, "\"path\" is empty");
      if (!known.expectedType(c.path))
         throw InputError(placeText(where(line), c.path, "", known.refusal(c.path, "")));
      if (auto it = j.find("type"); it != j.end()) {
         if (!it->is_string())
            throw InputError(placeText(where(line), c.path, "", "needs a \"type\" string"));
         auto const type = it->get<std::string>();
         if (auto why = known.refusal(c.path, type); !why.empty())
            throw InputError(placeText(where(line), c.path, "", why));
         // Recorded only after the path accepts the type. A later line for this path may then
         // leave "type" out, as typeAt looks here before it asks the state.
         typeOf[c.path] = type;
      }
      c.type = typeAt(c.path);
      if (auto it = j.find("delete"); it != j.end()) c.deletes = deletesOf(*it, line);
      if (auto it = j.find("value"); it != j.end()) c.value = std::move(*it);
      // A "value" of null counts as given, since only a missing key leaves c.value unset. An empty
      // "delete" array counts as none, so {"at": 1, "path": "qos/config", "delete": []} fails
      // here.
      if (!c.value && c.deletes.empty()) fail(line, "a change needs a \"value\" or a \"delete\"");
      if (known.writtenByAgent(c.path))
         throw InputError(placeText(where(line), c.path, "",
                                    "the agent writes this path: no timed change may write it "
                                    "while the agent runs (a state may hold what an earlier run "
                                    "left there)"));
      check(c);
      return c;
   }

   Pelko::Duration timeOf(Json const& j, std::size_t line) {
      auto it = j.find("at");
      if (it == j.end() || !it->is_number() || it->get<double>() < 0 ||
          it->get<double>() > maxRunSeconds)
         fail(line, "\"at\" must be a number of seconds from 0 to " +
                        std::to_string(static_cast<long long>(maxRunSeconds)));
      auto at = it->get<double>();
      // Equal times are allowed and keep the order of the file: 1.5, 1.5, 2 passes, while 2, 1.5
      // fails at the second.
      if (at < last)
         fail(line, "\"at\" " + Json(at).dump() + " is before the change above it (" +
                        Json(last).dump() + ")");
      last = at;
      return at;
   }

   std::string stringOf(Json const& j, char const* key, std::size_t line) const {
      auto it = j.find(key);
      if (it == j.end() || !it->is_string())
         fail(line, std::string("needs a \"") + key + "\" string");
      return it->get<std::string>();
   }

   std::vector<std::string> deletesOf(Json const& j, std::size_t line) const {
      std::vector<std::string> out;
      if (j.is_array())
         for (auto const& d : j)
            if (d.is_string() && !d.get<std::string>().empty()) out.push_back(d.get<std::string>());
      // Members that are no string or are empty were left out above, so a shorter list shows there
      // was one: ["a", "", 3] gives 1 of 3 and fails.
      if (!j.is_array() || out.size() != j.size())
         fail(line, "\"delete\" must be an array of attribute paths (\"intfConfig/Ethernet1\")");
      return out;
   }

   // The nearest source wins: the type an earlier or this line gave, then the state's, then the
   // one expected for the path. The result is "" when none of them has a type.
   std::string typeAt(std::string const& path) const {
      if (auto it = typeOf.find(path); it != typeOf.end()) return it->second;
      if (auto it = state.find(path); state.is_object() && it != state.end()) {
         if (auto t = it->find("type"); it->is_object() && t != it->end() && t->is_string())
            return t->get<std::string>();
      }
      return known.expectedType(path).value_or("");
   }

   // The entity as the state gives it, to check the changes of this path
   // against; later changes see the earlier ones.
   Kiv::Entity& scratchFor(Change const& c) {
      // e refers to the slot in the map, so the entity assigned below is the one later changes
      // find. When the type differs, the old scratch entity and what earlier changes did to it are
      // dropped.
      auto& e = scratch[c.path];
      if (e && e->typeInfo()->name == c.type) return *e;
      e = Kiv::TypeRegistry::instance().create(c.type, "scratch");
      if (auto it = state.find(c.path); state.is_object() && it != state.end()) {
         auto const type = it->find("type");
         auto const value = it->find("value");
         // A state entry of another type is not read, and the scratch entity then keeps the values
         // it was created with.
         if (type != it->end() && *type == c.type && value != it->end()) {
            try {
               readEntity(*e, *value);
            } catch (std::exception const&) {
               // the state file reports its own faults
            }
         }
      }
      return *e;
   }

   // The hardware's traffic classes as the state and the changes so far
   // leave them.
   unsigned trafficClasses() const {
      // Once a change has been tried on the hardware status path, its scratch entity holds the
      // state and those changes together. Before that, or when the entity is of another type, the
      // state alone gives the number.
      auto const it = scratch.find(hwStatusPath(known));
      auto const* hw =
          it == scratch.end() ? nullptr : dynamic_cast<Qos::HwStatus const*>(it->second.ptr());
      return hw ? hw->numTrafficClasses() : trafficClassesOf(state, known);
   }

   void check(Change const& c) {
      auto const* t = Kiv::TypeRegistry::instance().find(c.type);
      if (!t) {
         if (c.value)
            throw InputError(placeText(where(c.line), c.path, "",
                                       "needs a \"type\": neither the state nor the agent's "
                                       "mounts give one for this path"));
         // Deletes alone cannot be tried without a type, so they wait for applyChange, which runs
         // them on the entity it finds.
         return;
      }
      auto& e = scratchFor(c);
      for (auto const& d : c.deletes) {
         auto first = split(d).front();
         // In a directory the first segment may be an entry's name or the start of one, so only
         // other entities must know it as an attribute.
         if (!t->attr(first) && !dynamic_cast<Kiv::Dir*>(&e))
            throw InputError(placeText(where(c.line), c.path, first, "unknown attribute"));
         try {
            deleteEntry(e, d);
         } catch (ValueDeleteError const& err) {
            // This handler must stay ahead of the general one, which would swallow the error.
            throw InputError(placeText(where(c.line), c.path, err.where(), err.reason()));
         } catch (std::exception const&) {
            // what is there to delete is known only when the change runs
         }
      }
      if (!c.value) return;
      if (auto r = dirEntryRefusal(known, c.path, c.type, *c.value); !r.why.empty())
         throw InputError(placeText(where(c.line), c.path, r.entry, r.why));
      fillEntity(e, *c.value, where(c.line), c.path);
      // Comes after fillEntity, so that a change which itself sets the number of traffic classes
      // is judged by the new number.
      if (auto r = domainRefusal(c.type, *c.value, trafficClasses()); !r.why.empty())
         throw InputError(placeText(where(c.line), c.path, r.attr, r.why));
      // Judges the entity as filled, not just this line's value, so it too must follow fillEntity.
      if (auto r = platformRefusal(e); !r.why.empty())
         throw InputError(placeText(where(c.line), c.path, r.attr, r.why));
   }
};

}  // namespace

std::vector<Change> parseChanges(std::string const& text, std::string const& file,
                                 KnownPaths const& known, Json const& state) {
   ChangeReader reader{file, known, state, {}, {}, 0};
   std::vector<Change> out;
   std::istringstream in(text);
   std::string line;
   // Blank lines are skipped but counted, so that messages give the file's own numbers: changes on
   // the first and third lines get 1 and 3. The "\r" covers lines with Windows endings.
   for (std::size_t n = 1; std::getline(in, line); ++n) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      out.push_back(reader.read(line, n));
   }
   return out;
}

std::vector<Change> readChanges(std::string const& file, KnownPaths const& known,
                                Json const& state) {
   return parseChanges(readTextFile(file), file, known, state);
}

void applyChange(Vantor::EntityManager& em, Change const& c, std::string const& file) {
   auto const where = file + ":" + std::to_string(c.line);
   auto e = em.entity(c.path);
   if (!e) {
      // A new entity needs both a type and a value, so a change that only deletes fails here when
      // the path is empty.
      if (c.type.empty() || !c.value)
         throw InputError(placeText(where, c.path, "", "holds no entity at this time"));
      em.entityIs(c.path, entityOfType(c.type, c.path, *c.value, where));
      return;
   }
   auto const* t = e->typeInfo();
   if (!c.type.empty() && !(t && typeIsA(t->name, c.type)))
      throw InputError(placeText(
          where, c.path, "", "holds a " + (t ? t->name : std::string("?")) + ", not a " + c.type));
   // Deletes go first, so one change can drop intfConfig/Ethernet1 and write it afresh. Nothing is
   // rolled back: when a later step throws, the deletes already made stay.
   for (auto const& d : c.deletes) {
      try {
         deleteEntry(*e, d);
      } catch (Kiv::JsonError const& err) {
         throw InputError(placeText(where, c.path, err.where(), err.reason()));
      }
   }
   if (c.value) fillEntity(*e, *c.value, where, c.path);
}

}  // namespace Host
