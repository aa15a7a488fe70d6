/*
 * Turns the text of a state file into entities and puts them into the state database.
 * entitiesFromState checks one path after another, makes and fills its entity, and sorts the
 * result by depth; placeState relies on that order when it decides whether a directory has to be
 * made. The two steps are separate so that a refused entry stops the run before anything is
 * placed. Refusals and reading faults become InputErrors here, their places written by placeText.
 * parseState and parseJson share one parser and differ in how they name the place of a fault.
 */
#include "host/StateFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/InputError.h"
#include "host/JsonReader.h"
#include "host/PlatformInputs.h"
#include "host/ValueDomains.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

namespace {

std::string lastSegment(std::string const& path) {
   // "counters/copp/fabric" gives "fabric"; a path without a slash is its own name.
   auto slash = path.rfind('/');
   return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A state names the path first, then the attributes under "value".
std::string statePlace(std::vector<std::string> const& keys, Json const&) {
   // Keys P, "value", A name attribute A of path P. With two keys or fewer, such as P, "type", the
   // path stands alone; with none the fault concerns the whole text and has no place.
   if (keys.empty()) return "";
   bool const attr = keys.size() > 2 && keys[1] == "value";
   return placeText("", keys[0], attr ? joinedKeys(keys, 2) : "", "");
}

Json const& valueOf(Json const& entry) {
   // Static because a reference is returned: a local object would be gone before the caller reads
   // it. An entry without "value" thus reads as one with no attributes given.
   static Json const none = Json::object();
   auto it = entry.find("value");
   return it == entry.end() ? none : *it;
}

std::size_t depthOf(std::string const& path) {
   return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

std::string typeOf(Json const& entry, std::string const& file, std::string const& path) {
   if (!entry.is_object())
      throw InputError(placeText(file, path, "", "expected {\"type\": ..., \"value\": {...}}"));
   // Refused rather than ignored, since a misspelt "value" would otherwise leave the entity
   // unfilled without a word.
   for (auto const& [key, _] : entry.items())
      if (key != "type" && key != "value")
         throw InputError(
             placeText(file, path, "",
                       "unknown key " + Kiv::quoted(key) + " (an entry holds type and value)"));
   auto it = entry.find("type");
   if (it == entry.end() || !it->is_string())
      throw InputError(placeText(file, path, "", "needs a \"type\" string"));
   return it->get<std::string>();
}

}  // namespace

EntryRefusal dirEntryRefusal(KnownPaths const& known, std::string const& path,
                             std::string const& type, Json const& value) {
   if (!typeIsA(type, "Kiv::Dir") || !value.is_object()) return {};
   auto const* info = Kiv::TypeRegistry::instance().find(type);
   for (auto const& [name, entry] : value.items()) {
      // What is an attribute of the directory's own type is no entry, and what is no object is
      // left to the reader.
      if (attributeOf(info, name) || !entry.is_object()) continue;
      auto it = entry.find("type");
      if (it == entry.end() || !it->is_string()) continue;  // the directory's reader says why
      auto const entryPath = path + "/" + name;
      auto const entryType = it->get<std::string>();
      for (auto const& [key, _] : entry.items())
         if (key != "type" && key != "value")
            return {name, "unknown key " + Kiv::quoted(key) + " (an entry holds type and value)"};
      // An entry is judged as if the state had listed it by its full path: "cli" in directory
      // "a/b" is checked as "a/b/cli".
      if (auto why = known.refusal(entryPath, entryType); !why.empty()) return {name, why};
      auto const& entryValue = valueOf(entry);
      // A directory within the directory is walked the same way, and its name is put before the
      // inner entry's. The descent ends at a type that is no Kiv::Dir.
      if (auto inner = dirEntryRefusal(known, entryPath, entryType, entryValue); !inner.why.empty())
         return {name + "/" + inner.entry, inner.why};
   }
   return {};
}

std::string placeText(std::string const& file, std::string const& path, std::string const& attr,
                      std::string const& reason) {
   std::string out = file.empty() ? "" : file + ": ";
   out += "path " + Kiv::quoted(path);
   if (!attr.empty()) out += ", attribute " + Kiv::quoted(attr);
   return reason.empty() ? out : out + ": " + reason;
}

Json parseJson(std::string const& text, std::string const& file) {
   return parseInputJson(text, file, [](auto const& keys, auto const&) {
      return keys.empty() ? std::string() : "at " + Kiv::quoted(joinedKeys(keys));
   });
}

std::string readTextFile(std::string const& file) {
   // With an error code the test does not throw: a missing file counts as no directory here and is
   // refused when the open fails.
   std::error_code ec;
   if (std::filesystem::is_directory(file, ec)) throw InputError(file + ": is a directory");
   std::ifstream in(file);
   if (!in) throw InputError(file + ": cannot be read");
   std::stringstream text;
   text << in.rdbuf();
   if (in.bad()) throw InputError(file + ": cannot be read");
   return text.str();
}

Json readJsonFile(std::string const& file) {
   return parseJson(readTextFile(file), file);
}

Json parseState(std::string const& text, std::string const& file) {
   return parseInputJson(text, file, statePlace);
}

Json readStateFile(std::string const& file) {
   return parseState(readTextFile(file), file);
}

void fillEntity(Kiv::Entity& e, Json const& value, std::string const& file,
                std::string const& path) {
   // A JsonError knows which attribute failed, so it has a handler of its own; other exceptions
   // are placed at the path alone.
   try {
      readEntity(e, value);
   } catch (Kiv::JsonError const& err) {
      throw InputError(placeText(file, path, err.where(), err.reason()));
   } catch (std::exception const& err) {
      throw InputError(placeText(file, path, "", Kiv::untagged(err.what())));
   }
}

Pelko::Ptr<Kiv::Entity> entityOfType(std::string const& type, std::string const& path,
                                     Json const& value, std::string const& file) {
   // The entity is named by the last segment of its path. A null result means the type is not
   // registered.
   auto e = Kiv::TypeRegistry::instance().create(type, lastSegment(path));
   if (!e) throw InputError(placeText(file, path, "", "unknown type " + Kiv::excerpt(type)));
   fillEntity(*e, value, file, path);
   return e;
}

std::vector<StateEntity> entitiesFromState(Json const& state, std::string const& file,
                                           KnownPaths const& known) {
   if (!state.is_object())
      throw InputError(file + ": expected one JSON object of paths to {\"type\", \"value\"}");
   std::vector<StateEntity> out;
   // Read before the loop, as the hardware's status may stand in the file after entries whose keys
   // depend on its count.
   auto const trafficClasses = trafficClassesOf(state, known);
   for (auto const& [path, entry] : state.items()) {
      auto type = typeOf(entry, file, path);
      if (auto why = known.refusal(path, type); !why.empty())
         throw InputError(placeText(file, path, "", why));
      if (auto r = dirEntryRefusal(known, path, type, valueOf(entry)); !r.why.empty())
         throw InputError(placeText(file, path, r.entry, r.why));
      auto e = entityOfType(type, path, valueOf(entry), file);
      // Comes after the entity is filled because domainRefusal passes over text that does not
      // read, counting on the reader to have refused it.
      if (auto r = domainRefusal(type, valueOf(entry), trafficClasses); !r.why.empty())
         throw InputError(placeText(file, path, r.attr, r.why));
      if (auto r = platformRefusal(*e); !r.why.empty())
         throw InputError(placeText(file, path, r.attr, r.why));
      out.push_back({path, std::move(e)});
   }
   // A directory before its entries, which keep their order.
   std::stable_sort(out.begin(), out.end(), [](StateEntity const& a, StateEntity const& b) {
      // Depth is the number of slashes: "a/b/c", "a/b", "a/d" become "a/b", "a/d", "a/b/c". The
      // sort is stable, so paths of equal depth stay in file order.
      return depthOf(a.path) < depthOf(b.path);
   });
   return out;
}

void placeState(Vantor::EntityManager& em, std::vector<StateEntity> const& entities,
                KnownPaths const& known) {
   for (auto const& [path, e] : entities) {
      auto const slash = path.rfind('/');
      if (slash != std::string::npos) {
         auto const dirPath = path.substr(0, slash);
         // A directory the state gives has fewer slashes and is already in em, so it is not
         // replaced by an empty one. Otherwise the first entry makes it and its later siblings
         // find it. Parents that are unknown or have no entry type are not made here.
         if (auto const* dir = known.find(dirPath);
             dir && !dir->entryType.empty() && !em.entity(dirPath))
            em.entityIs(dirPath,
                        Kiv::TypeRegistry::instance().create(dir->type, lastSegment(dirPath)));
      }
      em.entityIs(path, e);
   }
}

void loadState(Vantor::EntityManager& em, std::string const& file, KnownPaths const& known) {
   // The entities are complete before placeState starts, so a fault in the file leaves em as it
   // was. main runs these steps one by one, with takeSharedTables between reading the file and
   // making the entities.
   placeState(em, entitiesFromState(readStateFile(file), file, known), known);
}

}  // namespace Host
