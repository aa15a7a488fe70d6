// Text form of keys: numbers in range, and a key type's own form winning
// over the generic string conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Kiv/KeyText.h"

namespace kt {

// Its first field takes a string, so a generic conversion would read the
// whole text into `name`.
struct NamedKey {
   std::string name;
   int number = 0;
};
std::string kivKeyToText(NamedKey const& k) {
   return k.name + "#" + std::to_string(k.number);
}
void kivKeyFromText(std::string const& s, NamedKey& k) {
   auto hash = s.find('#');
   if (hash == std::string::npos) throw Kiv::KeyTextError("no #");
   k.name = s.substr(0, hash);
   k.number = std::stoi(s.substr(hash + 1));
}

}  // namespace kt

namespace {

TEST(KeyText, NumbersOutsideTheirTypeAreRefused) {
   EXPECT_EQ(Kiv::keyFromText<std::uint64_t>("5"), 5u);
   EXPECT_EQ(Kiv::keyFromText<std::int8_t>("-128"), -128);
   for (char const* bad : {"256", "-1", "1x", ""})
      EXPECT_THROW(Kiv::keyFromText<std::uint8_t>(bad), Kiv::KeyTextError) << bad;
   EXPECT_EQ(Kiv::keyToText(std::uint8_t(7)), "7");
}

TEST(KeyText, AKeysOwnTextFormWins) {
   auto k = Kiv::keyFromText<kt::NamedKey>("pm#3");
   EXPECT_EQ(k.name, "pm");
   EXPECT_EQ(k.number, 3);
   EXPECT_EQ(Kiv::keyToText(k), "pm#3");
   EXPECT_THROW(Kiv::keyFromText<kt::NamedKey>("pm"), Kiv::KeyTextError);
}

}  // namespace
