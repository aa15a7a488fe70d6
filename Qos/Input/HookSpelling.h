#pragma once
// The generated hook of attribute x is on + X (x with its first letter in
// upper case). Tables of hooks that spell the attribute twice (its name,
// and the hook's part of it) check the pair with spellsHookOf, so that a
// misspelt hook, which the entity's dispatch would skip without a word,
// does not compile.

namespace Qos::Agent {

constexpr bool spellsHookOf(char const* attribute, char const* hook) {
   if (attribute[0] < 'a' || attribute[0] > 'z' || hook[0] != attribute[0] - 'a' + 'A')
      return false;
   int i = 1;
   while (attribute[i] && attribute[i] == hook[i]) ++i;
   return attribute[i] == hook[i];
}

}  // namespace Qos::Agent
