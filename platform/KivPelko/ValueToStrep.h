#pragma once
// The platform's value printer: the text form of a modelled value (see
// platform/Kiv/ValueText.h), through the `kivValueToStrep(std::string&,
// T const&)` that T's namespace supplies.
#include <string>

namespace KivPelko::Impl {

template <class T>
std::string valueToStrep(T const& value) {
   std::string out;
   kivValueToStrep(out, value);
   return out;
}

}  // namespace KivPelko::Impl
