/*
 * Answers toggle queries from three sources in turn: an override, the cached contents of the
 * toggle file, then the caller's default. A file is read at the first query that no override
 * settles, and its values are kept under the file name the caller gave. All of this lives in one
 * State object, which reset() replaces.
 */
#include "platform/Toggle/Toggle.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/Log/LogHandle.h"
#include "platform/Trace/Facility.h"

namespace Toggle {

KIV_LOG_DESCRIPTOR(toggleFileInvalid, "TOGGLE_FILE_INVALID",
                   "Toggle file %s is not valid (%s); every toggle keeps its default",
                   "Correct the file: it must be one JSON object of toggle names to true or false",
                   4);

namespace {

Kiv::LogHandle toggleFileInvalidLog(toggleFileInvalid, 0.0, 1.0, 0, 0);

using Values = std::map<std::string, bool, std::less<>>;

struct State {
   std::string path;
   std::map<std::string, Values, std::less<>> files;  // by file name, once read
   Values overrides;
};

// Built on first use, so toggles can be queried while other static objects are still being
// initialised.
State& state() {
   static State s;
   return s;
}

// Reports the fault and returns no values, so one bad entry discards the whole file: {"a": false,
// "b": 1} leaves "a" at its default too.
Values invalid(std::string const& path, std::string const& why) {
   Kiv::log(toggleFileInvalidLog, path, why);
   return {};
}

Values read(std::string_view file) {
   std::string const path = location(file);
   std::error_code ec;
   // The error_code overload does not throw; a path whose status cannot be determined also counts
   // as not found.
   if (!std::filesystem::exists(path, ec)) {
      Trace::facility("Toggle").trace(0, "toggle file {} not found; every toggle keeps its default",
                                      path);
      return {};
   }
   std::ifstream in(path);
   if (!in) return invalid(path, "it cannot be read");
   // The false turns parse exceptions off, so bad input comes back as a discarded value, tested
   // next.
   auto json = nlohmann::json::parse(in, nullptr, false);
   if (json.is_discarded()) return invalid(path, "it is not JSON");
   if (!json.is_object()) return invalid(path, "it is not a JSON object");
   Values values;
   for (auto const& [name, value] : json.items()) {
      if (!value.is_boolean())
         return invalid(path, "the value of " + name + " is not true or false");
      values[name] = value.get<bool>();
   }
   return values;
}

std::optional<bool> find(Values const& values, std::string_view name) {
   auto it = values.find(name);
   if (it == values.end()) return std::nullopt;
   return it->second;
}

}  // namespace

bool getToggleState(std::string_view name, std::string_view file, bool defaultValue) {
   auto& s = state();
   if (auto v = find(s.overrides, name)) return *v;
   auto it = s.files.find(file);
   // An empty result is cached as well, so a missing or invalid file is not looked up again until
   // reset().
   if (it == s.files.end()) it = s.files.emplace(std::string(file), read(file)).first;
   return find(it->second, name).value_or(defaultValue);
}

void fileIs(std::string path) {
   state().path = std::move(path);
}

// A path from fileIs or the environment ignores the name asked for, so different names then read
// the same file, each cached separately.
std::string location(std::string_view file) {
   if (!state().path.empty()) return state().path;
   if (char const* env = std::getenv("QOS_TOGGLE_FILE"); env && *env) return env;
   return std::string(file);
}

void overrideIs(std::string_view name, bool on) {
   state().overrides.insert_or_assign(std::string(name), on);
}

void overrideDel(std::string_view name) {
   // Erases by iterator because the lookup accepts a string_view without building a string.
   if (auto it = state().overrides.find(name); it != state().overrides.end())
      state().overrides.erase(it);
}

void reset() {
   state() = State{};
   toggleFileInvalidLog.rateLimitReset();  // a file read again may say so again
}

}  // namespace Toggle
