#pragma once
// A read position in a text: a value read from its attribute text form takes
// what it reads from the front and leaves the rest for the next reader.
// Reading past what is there throws Kiv::KeyTextError.
#include <cstddef>
#include <string_view>

namespace Kiv {

class CharRange {
public:
   explicit CharRange(std::string_view text) : rest_(text) {}

   std::string_view rest() const { return rest_; }
   bool empty() const { return rest_.empty(); }

   // Takes `prefix` when the text starts with it; false (taking nothing)
   // otherwise.
   bool take(std::string_view prefix);
   // Takes `prefix`, which must come next.
   void expect(std::string_view prefix);
   // Takes the next n characters.
   std::string_view take(std::size_t n);
   // Takes a decimal number without sign.
   std::size_t takeNumber();
   // Takes "<length>:" and then that many characters: a text that may hold
   // any character, also the separators around it.
   std::string_view takeSized();
   // Throws unless everything was taken.
   void expectEnd() const;

private:
   std::string_view rest_;
};

}  // namespace Kiv
