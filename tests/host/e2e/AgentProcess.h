#pragma once
// Running the built qos-agent as a user does, in a folder of its own that
// holds its input files, its stderr and its binary trace file.
#include <filesystem>
#include <string>
#include <vector>

namespace QosTest {

struct AgentResult {
   int status = -1;  // the exit status, or 128 + the signal that ended it
   std::string out;
   std::string err;
};

// One shell word.
std::string shellWord(std::string const& s);

std::string readFile(std::filesystem::path const& path);

// The examples: examples/<name>.json for each name (the expected outputs
// left out), sorted, and the further arguments of one (its changes file and
// the words of its .args file, when they exist), shell-quoted.
std::filesystem::path examplesDir();
std::vector<std::string> exampleNames();
std::string extraArguments(std::filesystem::path const& base);

class AgentFolder {
public:
   AgentFolder();
   ~AgentFolder();
   AgentFolder(AgentFolder const&) = delete;
   AgentFolder& operator=(AgentFolder const&) = delete;

   std::filesystem::path const& dir() const { return dir_; }
   std::filesystem::path write(std::string const& name, std::string const& text) const;
   // qos-agent with these (shell-quoted) arguments; a run that outlasts
   // `limitSeconds` is killed (status 128 + SIGTERM, or 124 from timeout).
   AgentResult run(std::string const& args, int limitSeconds = 120) const;

private:
   std::filesystem::path dir_;
};

}  // namespace QosTest
