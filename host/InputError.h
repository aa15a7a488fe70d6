#pragma once
// Faults of what the user handed the host: the command line, the state and
// change files, the toggle file. Each stops the host before the agent runs;
// the text names the file and the place in it.
#include <stdexcept>
#include <string>

namespace Host {

class InputError : public std::runtime_error {
public:
   using std::runtime_error::runtime_error;
};

// A fault of the command line itself: the usage text follows the message.
class UsageError : public InputError {
public:
   using InputError::InputError;
};

// The agent library could not be loaded or has no factory.
class LoadError : public std::runtime_error {
public:
   using std::runtime_error::runtime_error;
};

}  // namespace Host
