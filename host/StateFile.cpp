#include "host/StateFile.h"

#include <fstream>
#include <sstream>

#include "host/InputError.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

namespace {

std::string lastSegment(std::string const& path) {
   auto slash = path.rfind('/');
   return slash == std::string::npos ? path : path.substr(slash + 1);
}

// nlohmann prefixes its texts with "[json.exception.<kind>.<n>] ".
std::string withoutTag(std::string text) {
   if (text.starts_with("[json.exception.")) {
      if (auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
   }
   return text;
}

std::string typeOf(nlohmann::json const& entry, std::string const& file, std::string const& path) {
   if (!entry.is_object())
      throw InputError(placeText(file, path, "", "expected {\"type\": ..., \"value\": {...}}"));
   for (auto const& [key, _] : entry.items())
      if (key != "type" && key != "value")
         throw InputError(placeText(file, path, "",
                                    "unknown key \"" + key + "\" (an entry holds type and value)"));
   auto it = entry.find("type");
   if (it == entry.end() || !it->is_string())
      throw InputError(placeText(file, path, "", "needs a \"type\" string"));
   return it->get<std::string>();
}

}  // namespace

std::string placeText(std::string const& file, std::string const& path, std::string const& attr,
                      std::string const& reason) {
   std::string out = file + ": path \"" + path + "\"";
   if (!attr.empty()) out += ", attribute \"" + attr + "\"";
   return out + ": " + reason;
}

nlohmann::json parseJson(std::string const& text, std::string const& file) {
   try {
      return nlohmann::json::parse(text);
   } catch (nlohmann::json::parse_error const& e) {
      throw InputError(file + ": malformed JSON: " + withoutTag(e.what()));
   }
}

nlohmann::json readJsonFile(std::string const& file) {
   std::ifstream in(file);
   if (!in) throw InputError(file + ": cannot be read");
   std::stringstream text;
   text << in.rdbuf();
   return parseJson(text.str(), file);
}

void fillEntity(Kiv::Entity& e, nlohmann::json const& value, std::string const& file,
                std::string const& path) {
   try {
      Kiv::entityFromJson(e, value);
   } catch (Kiv::JsonError const& err) {
      throw InputError(placeText(file, path, err.where(), err.reason()));
   } catch (std::exception const& err) {
      throw InputError(placeText(file, path, "", withoutTag(err.what())));
   }
}

Pelko::Ptr<Kiv::Entity> entityOfType(std::string const& type, std::string const& path,
                                     nlohmann::json const& value, std::string const& file) {
   auto e = Kiv::TypeRegistry::instance().create(type, lastSegment(path));
   if (!e) throw InputError(placeText(file, path, "", "unknown type " + type));
   fillEntity(*e, value, file, path);
   return e;
}

std::vector<StateEntity> entitiesFromState(nlohmann::json const& state, std::string const& file,
                                           KnownPaths const& known) {
   if (!state.is_object())
      throw InputError(file + ": expected one JSON object of paths to {\"type\", \"value\"}");
   std::vector<StateEntity> out;
   for (auto const& [path, entry] : state.items()) {
      auto type = typeOf(entry, file, path);
      if (auto why = known.refusal(path, type); !why.empty())
         throw InputError(placeText(file, path, "", why));
      auto value = entry.value("value", nlohmann::json::object());
      out.push_back({path, entityOfType(type, path, value, file)});
   }
   return out;
}

void loadState(Vantor::EntityManager& em, std::string const& file, KnownPaths const& known) {
   for (auto const& [path, e] : entitiesFromState(readJsonFile(file), file, known))
      em.entityIs(path, e);
}

}  // namespace Host
