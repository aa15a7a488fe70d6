#pragma once
// One path of a mount group: where, which entity type, and the mode letters
// the mounter asked for.
#include <string_view>

#include "platform/Pelko/String.h"

namespace Vantor {

class Mount {
public:
   Mount() = default;
   Mount(Pelko::String path, Pelko::String typeName)
       : path_(std::move(path)), typeName_(std::move(typeName)) {}

   Pelko::String const& path() const { return path_; }
   Pelko::String const& typeName() const { return typeName_; }

   // The mode letters set so far, each once, in the order first set.
   Pelko::String const& flags() const { return flags_; }
   bool flag(char letter) const { return flags_.find(letter) != Pelko::String::npos; }

   // Sets the flag of every letter of mode ("r", "ri", "wcf", ...). Letters
   // this database gives no meaning are kept as they are: the mounter's
   // request is recorded, not judged.
   void handleFlags(std::string_view mode);

   friend bool operator==(Mount const&, Mount const&) = default;

private:
   Pelko::String path_;
   Pelko::String typeName_;
   Pelko::String flags_;
};

}  // namespace Vantor
