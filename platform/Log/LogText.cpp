/*
 * Expands a printf-style format with typed arguments. formatLogText copies plain text and has
 * parse split each conversion; convert then picks a helper by the conversion letter. The helper
 * rebuilds the conversion with a length that fits the value's actual type, whatever the format
 * said, and prints it through snprintf. Arguments that do not suit the letter are printed as text.
 */
#include "platform/Log/LogText.h"

#include <cmath>
#include <cstdio>

namespace Kiv {

namespace {

struct Conversion {
   std::string spec;  // flags, width and precision, without '%', length or conversion
   char conv = 0;
   std::size_t end = 0;  // index after the conversion
};

// Parses the conversion starting after '%' at `i`; conv is 0 when incomplete.
Conversion parse(std::string_view f, std::size_t i) {
   Conversion c;
   while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos)
      c.spec += f[i++];
   while (i < f.size() && f[i] >= '0' && f[i] <= '9') c.spec += f[i++];
   if (i < f.size() && f[i] == '.') {
      c.spec += f[i++];
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') c.spec += f[i++];
   }
   while (i < f.size() && std::string_view("hlLqjzt").find(f[i]) != std::string_view::npos) ++i;
   if (i < f.size()) c.conv = f[i++];
   c.end = i;
   return c;
}

template <class... V>
std::string print(std::string const& format, V... values) {
   // The first call only measures. The second passes one byte more for the terminating null, which
   // lands on the string's own terminator. An error or an empty result gives an empty string.
   int n = std::snprintf(nullptr, 0, format.c_str(), values...);
   if (n <= 0) return {};
   std::string out(static_cast<std::size_t>(n), '\0');
   std::snprintf(out.data(), out.size() + 1, format.c_str(), values...);
   return out;
}

std::string plainText(LogArg const& a) {
   if (auto* s = std::get_if<std::string>(&a)) return *s;
   if (auto* d = std::get_if<double>(&a)) return print("%g", *d);
   if (auto* i = std::get_if<std::int64_t>(&a)) return std::to_string(*i);
   // std::get throws for another type, so an alternative added to LogArg needs its own case above.
   return std::to_string(std::get<std::uint64_t>(a));
}

// A printf conversion: '%', the flags and sizes, then the rest.
std::string spec(std::string_view body, std::string_view tail) {
   std::string out = "%";
   out += body;
   out += tail;
   return out;
}

// Only '-', the width and the precision are defined for %s and %c.
std::string textSpec(Conversion const& c, std::string_view tail) {
   // Splits the flags from the width: "+-08.3" has the flags "+-0", of which only '-' is kept,
   // giving "-8.3".
   std::size_t flags = c.spec.find_first_not_of("-+ #0");
   if (flags == std::string::npos) flags = c.spec.size();
   std::string body = c.spec.substr(0, flags).find('-') != std::string::npos ? "-" : "";
   body += c.spec.substr(flags);
   return spec(body, tail);
}

std::string asText(Conversion const& c, LogArg const& a) {
   return print(textSpec(c, "s"), plainText(a).c_str());
}

std::string signedInt(Conversion const& c, LogArg const& a) {
   auto const f = spec(c.spec, "lld");
   if (auto* i = std::get_if<std::int64_t>(&a)) return print(f, static_cast<long long>(*i));
   // Printed as unsigned so that values above the signed range do not turn negative.
   if (auto* u = std::get_if<std::uint64_t>(&a))
      return print(spec(c.spec, "llu"), static_cast<unsigned long long>(*u));
   // The cast drops the fraction, so 3.9 prints as 3. It is undefined for NaN and beyond the
   // 64-bit range, hence the limit just below 2^63; such values print as text.
   if (auto* d = std::get_if<double>(&a); d && std::isfinite(*d) && std::fabs(*d) < 9.2e18)
      return print(f, static_cast<long long>(*d));
   return asText(c, a);
}

std::string unsignedInt(Conversion const& c, LogArg const& a) {
   auto const f = spec(c.spec, std::string("ll") + c.conv);
   if (auto* u = std::get_if<std::uint64_t>(&a))
      return print(f, static_cast<unsigned long long>(*u));
   // A negative value shows its 64-bit two's complement: -1 under %x prints sixteen f's.
   if (auto* i = std::get_if<std::int64_t>(&a))
      return print(f, static_cast<unsigned long long>(*i));
   // Doubles and texts are left to signedInt, so -2.5 under %u prints -2.
   return signedInt(c, a);
}

std::string floating(Conversion const& c, LogArg const& a) {
   auto const f = spec(c.spec, std::string_view(&c.conv, 1));
   if (auto* d = std::get_if<double>(&a)) return print(f, *d);
   if (auto* i = std::get_if<std::int64_t>(&a)) return print(f, static_cast<double>(*i));
   if (auto* u = std::get_if<std::uint64_t>(&a)) return print(f, static_cast<double>(*u));
   return asText(c, a);
}

std::string character(Conversion const& c, LogArg const& a) {
   // The cast keeps the low eight bits, so 65 and 321 both print 'A'.
   if (auto* i = std::get_if<std::int64_t>(&a)) return print(textSpec(c, "c"), int(char(*i)));
   if (auto* u = std::get_if<std::uint64_t>(&a)) return print(textSpec(c, "c"), int(char(*u)));
   return asText(c, a);
}

std::string convert(Conversion const& c, LogArg const& a) {
   switch (c.conv) {
      case 'd':
      case 'i':
         return signedInt(c, a);
      case 'u':
      case 'o':
      case 'x':
      case 'X':
         return unsignedInt(c, a);
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
         return floating(c, a);
      case 'c':
         return character(c, a);
      default:
         return asText(c, a);
   }
}

bool known(char conv) {
   // 'n' is absent, so %n is copied as text and does not reach snprintf, where it would write to
   // memory.
   return conv != 0 && std::string_view("diouxXeEfFgGaAcsp").find(conv) != std::string_view::npos;
}

}  // namespace

std::string formatLogText(std::string_view format, std::span<LogArg const> args) {
   std::string out;
   std::size_t next = 0;
   for (std::size_t i = 0; i < format.size();) {
      if (format[i] != '%') {
         out += format[i++];
         continue;
      }
      if (i + 1 < format.size() && format[i + 1] == '%') {
         out += '%';
         i += 2;
         continue;
      }
      Conversion c = parse(format, i + 1);
      // Only a converted argument advances next: "%d %d" with the single argument 7 gives "7 %d".
      // Surplus arguments are ignored.
      if (known(c.conv) && next < args.size()) {
         out += convert(c, args[next++]);
      } else {
         out += format.substr(i, c.end - i);
      }
      i = c.end;
   }
   return out;
}

}  // namespace Kiv
