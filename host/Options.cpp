/*
 * Turns the argument list into an Options value in one pass from left to right, stopping at the
 * first fault with a UsageError. parseOptions() splits each argument into a name and a value,
 * looks the name up in the setters() table and lets the setter store the value, converting numbers
 * on the way. Required options and the default dump are settled after the loop, when it is known
 * what was given.
 */
#include "host/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "host/InputError.h"
#include "platform/Kiv/Excerpt.h"

namespace Host {

namespace {

Pelko::U16 cellFromText(std::string const& text) {
   unsigned value = 0;
   auto const* end = text.data() + text.size();
   // For an unsigned, from_chars takes no blank or sign and stops at the first non-digit: "-1"
   // fails with ec, "12x" leaves p short of end, and 65536 parses but exceeds the range, so the
   // cast below never cuts a value.
   auto [p, ec] = std::from_chars(text.data(), end, value);
   if (text.empty() || ec != std::errc() || p != end || value > 65535)
      throw UsageError("--cell-id: expected a number from 0 to 65535, got " + Kiv::quoted(text));
   return static_cast<Pelko::U16>(value);
}

Pelko::Duration secondsFromText(std::string const& text) {
   std::size_t used = 0;
   double value = -1;
   try {
      value = std::stod(text, &used);
   } catch (std::exception const&) {
      used = 0;
   }
   // When stod threw, used is 0 and differs from the length of any non-empty text. "1.5s" uses 3
   // of 4 characters and is refused too; "inf" and "nan" do parse, hence isfinite. The limit
   // itself is accepted.
   if (text.empty() || used != text.size() || !std::isfinite(value) || value < 0 ||
       value > maxRunSeconds)
      throw UsageError("--run-for: expected a number of seconds from 0 to " +
                       std::to_string(static_cast<long long>(maxRunSeconds)) + ", got " +
                       Kiv::quoted(text));
   return value;
}

using Setter = std::function<void(Options&, std::string const&)>;

std::map<std::string, Setter> const& setters() {
   // A repeated option overwrites its earlier value, except --dump and --trace, which collect
   // theirs in order.
   static std::map<std::string, Setter> const s{
       {"--state", [](Options& o, std::string const& v) { o.state = v; }},
       {"--dump", [](Options& o, std::string const& v) { o.dumps.push_back(v); }},
       {"--changes", [](Options& o, std::string const& v) { o.changes = v; }},
       {"--run-for", [](Options& o, std::string const& v) { o.runFor = secondsFromText(v); }},
       {"--agent-name", [](Options& o, std::string const& v) { o.agentName = v; }},
       {"--root-path", [](Options& o, std::string const& v) { o.rootPath = v; }},
       {"--cell-id", [](Options& o, std::string const& v) { o.cellId = cellFromText(v); }},
       {"--toggles", [](Options& o, std::string const& v) { o.toggles = v; }},
       {"--trace", [](Options& o, std::string const& v) { o.traces.push_back(v); }},
       {"--agent-lib", [](Options& o, std::string const& v) { o.agentLib = v; }},
   };
   return s;
}

}  // namespace

Options parseOptions(std::vector<std::string> const& args) {
   Options o;
   for (std::size_t i = 0; i < args.size(); ++i) {
      std::string name = args[i];
      // Returns before the required options are checked, so help needs no --state; a fault in an
      // earlier argument has already thrown.
      if (name == "--help" || name == "-h") {
         o.help = true;
         return o;
      }
      std::optional<std::string> value;
      // Splits at the first '=' only: "--state=a=b" gives "a=b". "--state=" gives an empty value
      // that still counts as given, so the next argument is not taken for it.
      if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
         value = name.substr(eq + 1);
         name.resize(eq);
      }
      auto it = setters().find(name);
      if (it == setters().end()) throw UsageError("unknown option " + Kiv::quoted(args[i]));
      if (!value) {
         if (i + 1 == args.size()) throw UsageError(name + " needs a value");
         // Steps over the value so that the loop does not read it as an option; it is taken as it
         // stands, even when it begins with dashes.
         value = args[++i];
      }
      it->second(o, *value);
   }
   if (o.state.empty()) throw UsageError("--state FILE is required");
   if (o.agentName.empty()) throw UsageError("--agent-name: the name must not be empty");
   // Filled in last, so that a given --dump replaces the default instead of adding to it.
   if (o.dumps.empty()) o.dumps.push_back("qos/status");
   return o;
}

// The defaults are plain text here: a change to one in Options or parseOptions() must be repeated
// by hand.
std::string usageText() {
   return "usage: qos-agent --state FILE.json [options]\n"
          "  --state FILE       the state to start from (JSON: path -> {type, value})\n"
          "  --dump PATH        print the entities at PATH and below (default qos/status;\n"
          "                     may be repeated)\n"
          "  --changes FILE     timed changes, one JSON object per line:\n"
          "                     {\"at\": 1.5, \"path\": P, \"value\": {...}} or\n"
          "                     {\"at\": 2, \"path\": P, \"delete\": [\"attr/key\", ...]}\n"
          "  --run-for SECONDS  run the virtual clock this long after start-up (default:\n"
          "                     until the last change, then until idle)\n"
          "  --agent-name NAME  the agent's name (default Qos)\n"
          "  --root-path PATH   the agent's root path (default empty)\n"
          "  --cell-id N        the agent's cell identifier (default 0)\n"
          "  --toggles FILE     the feature toggle file (JSON: name -> true/false)\n"
          "  --trace F/LEVELS   trace levels of facility F, e.g. QosAgent/0-9 (repeatable)\n"
          "  --agent-lib PATH   the agent plug-in (default: libQosAgent.so next to this\n"
          "                     program, then the build tree's Qos folder)\n"
          "exit status:\n"
          "  0    done: the dump is on standard output\n"
          "  1    the agent could not be loaded, or it failed with an error\n"
          "  2    bad input: the command line, a state, change or toggle file (refused\n"
          "       before the agent starts), a timed change that finds nothing to change\n"
          "       when its time comes, or a --dump path that holds nothing\n"
          "  134  the agent stopped on a fatal assertion (it aborts)\n";
}

}  // namespace Host
