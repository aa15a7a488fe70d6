/*
 * Runs the agent through the shell and hands back its exit status, stdout and stderr. Each
 * AgentFolder owns a fresh temporary directory, where write() puts input files and run() keeps the
 * captured stderr, and the destructor deletes it all, so paths into it die with the object. The
 * free functions find the examples and build the quoted arguments that run() expects.
 */
#include "tests/host/e2e/AgentProcess.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace QosTest {

namespace fs = std::filesystem;

// Inside single quotes the shell expands nothing, so only a quote needs care: it's becomes
// 'it'\''s'.
std::string shellWord(std::string const& s) {
   std::string out = "'";
   for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
   return out + "'";
}

// A file that cannot be opened reads as empty text, which extraArguments relies on when there is
// no .args file.
std::string readFile(fs::path const& path) {
   std::ifstream in(path);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

fs::path examplesDir() {
   return fs::path(QOS_SOURCE_DIR) / "examples";
}

std::vector<std::string> exampleNames() {
   std::vector<std::string> names;
   for (auto const& entry : fs::directory_iterator(examplesDir())) {
      auto const file = entry.path().filename().string();
      // An expected output ends in .json too, hence the second test.
      if (file.ends_with(".json") && !file.ends_with(".expected.json"))
         names.push_back(file.substr(0, file.size() - 5));
   }
   std::sort(names.begin(), names.end());
   return names;
}

std::string extraArguments(fs::path const& base) {
   std::string args;
   if (auto const changes = fs::path(base.string() + ".changes"); fs::exists(changes))
      args += " --changes " + shellWord(changes.string());
   std::istringstream words(readFile(base.string() + ".args"));
   for (std::string word; words >> word;) args += " " + shellWord(word);
   return args;
}

AgentFolder::AgentFolder() {
   std::string templ = (fs::temp_directory_path() / "qos-agent-e2e-XXXXXX").string();
   if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make " + templ);
   dir_ = templ;
}

AgentFolder::~AgentFolder() {
   std::error_code ec;
   fs::remove_all(dir_, ec);
}

fs::path AgentFolder::write(std::string const& name, std::string const& text) const {
   std::ofstream(dir_ / name) << text;
   return dir_ / name;
}

AgentResult AgentFolder::run(std::string const& args, int limitSeconds) const {
   auto const err = dir_ / "stderr";
   // `args` goes in as is, so callers must quote its words.
   std::string const cmd = "ZEPHLOGDIR=" + shellWord(dir_.string()) + " timeout " +
                           std::to_string(limitSeconds) + " " + shellWord(QOS_AGENT_EXE) + " " +
                           args + " 2>" + shellWord(err.string());
   AgentResult r;
   FILE* pipe = popen(cmd.c_str(), "r");
   if (!pipe) return r;
   char buf[4096];
   // Reading to the end before pclose keeps the child from blocking on a full pipe.
   for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
   int const raw = pclose(pipe);
   r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
   r.err = readFile(err);
   return r;
}

}  // namespace QosTest
