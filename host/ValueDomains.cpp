#include "host/ValueDomains.h"

#include <fmt/format.h>

#include "host/KnownPaths.h"
#include "host/StateFile.h"
#include "model/Qos/UnsetKeys.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Reflection.h"

namespace Host {

namespace {

// Keeps the first refusal; later checks do nothing once there is one.
class Walk {
public:
   InputRefusal found;

   void entity(Kiv::TypeInfo const* t, Json const& v, std::string const& at) {
      if (!t || !v.is_object()) return;
      bool const dir = typeIsA(t->name, "Kiv::Dir");
      for (auto const& [name, x] : v.items()) {
         if (!found.why.empty()) return;
         auto const here = at.empty() ? name : at + "/" + name;
         auto const* a = attributeOf(t, name);
         if (!a) {
            if (dir) entry(x, here);
            continue;
         }
         attribute(*a, x, here);
      }
   }

private:
   void refuse(std::string const& at, std::string why) {
      if (found.why.empty()) found = {at, std::move(why)};
   }

   void entry(Json const& x, std::string const& at) {
      auto const type = x.is_object() ? x.find("type") : x.end();
      if (type == x.end() || !type->is_string()) return;
      if (auto const v = x.find("value"); v != x.end())
         entity(Kiv::TypeRegistry::instance().find(type->get<std::string>()), *v, at);
   }

   void attribute(Kiv::AttrInfo const& a, Json const& x, std::string const& at) {
      using K = Kiv::AttrKind;
      switch (a.kind) {
         case K::value:
         case K::optional:
            value(a.valueType, x, at);
            return;
         case K::table:
         case K::ordered:
         case K::hashed:
         case K::entities:
            if (!x.is_object()) return;
            for (auto const& [k, e] : x.items()) {
               auto const here = at + "/" + k;
               if (auto why = Qos::unsetKeyFault(a.keyType, k); !why.empty()) refuse(here, why);
               if (a.kind == K::entities)
                  entity(Kiv::TypeRegistry::instance().find(a.valueType), e, here);
               else
                  value(a.valueType, e, here);
            }
            return;
         case K::entity:
            entity(Kiv::TypeRegistry::instance().find(a.valueType), x, at);
            return;
         default:
            return;
      }
   }

   void value(std::string_view type, Json const& x, std::string const& at) {
      if (type == "Qos::ShapeRate") shapeRate(x, at);
   }

   // A percent rate carries its percent in both rate and percent.
   void shapeRate(Json const& x, std::string const& at) {
      if (!x.is_object()) return;
      auto const percent = x.value("percent", Json(101));
      auto const rate = x.value("rate", Json(838'000'001));
      if (percent == 101 || rate == percent) return;
      refuse(at, fmt::format("a shape rate of {0} percent carries the percent in rate too: write "
                             "{{\"rate\": {0}, \"percent\": {0}}} (percent 101 for a rate in its "
                             "unit)",
                             percent.dump()));
   }
};

}  // namespace

InputRefusal domainRefusal(std::string const& type, Json const& value) {
   Walk w;
   w.entity(Kiv::TypeRegistry::instance().find(type), value, "");
   return w.found;
}

}  // namespace Host
