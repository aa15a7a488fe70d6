#include "host/ValueDomains.h"

#include <fmt/format.h>

#include <exception>
#include <optional>

#include "host/StateFile.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/Pairs.h"
#include "model/Qos/PolicyMapKeys.h"
#include "model/Qos/ServicePolicyKey.h"
#include "model/Qos/UnsetKeys.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/Reflection.h"

namespace Host {

namespace {

// The name held by a key of type K; nullopt for text that does not read
// (its reader says why).
template <class K, class Field>
std::optional<std::string> nameIn(std::string const& text, Field field) {
   try {
      return std::string(field(Kiv::keyFromText<K>(text)));
   } catch (std::exception const&) {
      return std::nullopt;
   }
}

// Why a key of the type named `keyType` names nothing by its name: the
// name it gives its entry, or the name a field of it holds, is empty.
std::string emptyNameFault(std::string_view keyType, std::string const& text) {
   std::optional<std::string> name;
   char const* what = "name";
   if (keyType == "Qos::ServicePolicyKey") {
      name = nameIn<Qos::ServicePolicyKey>(text, [](auto const& k) { return k.pmapName; });
      what = "policy-map name";
   } else if (keyType == "Qos::PolicyMapHwStatusKey") {
      name = nameIn<Qos::PolicyMapHwStatusKey>(text, [](auto const& k) { return k.pmapName; });
      what = "policy-map name";
   } else if (keyType == "Qos::CounterKey") {
      name = nameIn<Qos::CounterKey>(text, [](auto const& k) { return k.cmapName; });
      what = "class-map name";
   } else if (keyType == "Pelko::String" || keyType.ends_with("Name")) {
      name = text;
   }
   if (!name || !name->empty()) return {};
   return fmt::format("{}: the empty {} names no entry and is no key", keyType, what);
}

// Keeps the first refusal; later checks do nothing once there is one.
class Walk {
public:
   explicit Walk(unsigned trafficClasses) : trafficClasses_(trafficClasses) {}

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
               // A table has a slot for every index, the unset one too.
               if (a.kind != K::table) key(a.keyType, k, at, here);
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

   // An empty key names its collection, as the entry has no name.
   void key(std::string_view type, std::string const& k, std::string const& coll,
            std::string const& here) {
      if (auto why = emptyNameFault(type, k); !why.empty())
         refuse(k.empty() ? coll : here, why);
      else if (auto why = unsetKeyFault(type, k); !why.empty())
         refuse(here, why);
   }

   // With 17 traffic classes the unset traffic class is one of the
   // hardware's, whose pairs the named maps copy.
   std::string unsetKeyFault(std::string_view type, std::string const& k) const {
      if (type == "Qos::TcDpPair" && trafficClasses_ >= Qos::TrafficClass::slots) {
         try {
            auto const pair = Kiv::keyFromText<Qos::TcDpPair>(k);
            if (!pair.tc.isValid())
               return Qos::unsetKeyFault("Qos::DropPrecedence", Kiv::keyToText(pair.dp));
         } catch (std::exception const&) {
            return {};  // its reader says why
         }
      }
      auto why = Qos::unsetKeyFault(type, k);
      if (type == "Qos::TcDpPair" && why.starts_with("Qos::TrafficClass") && why.ends_with(")"))
         why.insert(why.size() - 1,
                    fmt::format(", or to 16 where the hardware reports 17 traffic classes; it "
                                "reports {}",
                                trafficClasses_));
      return why;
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
   unsigned trafficClasses_;  // that the hardware reports
};

}  // namespace

InputRefusal domainRefusal(std::string const& type, Json const& value, unsigned trafficClasses) {
   Walk w(trafficClasses);
   w.entity(Kiv::TypeRegistry::instance().find(type), value, "");
   return w.found;
}

std::string hwStatusPath(KnownPaths const& known) {
   for (auto const& p : known.paths())
      if (p.type == "Qos::HwStatus") return p.path;
   return {};
}

unsigned trafficClassesOf(Json const& state, KnownPaths const& known) {
   auto const entry = state.is_object() ? state.find(hwStatusPath(known)) : state.end();
   if (entry == state.end() || !entry->is_object()) return 0;
   auto const value = entry->find("value");
   if (value == entry->end() || !value->is_object()) return 0;
   auto const count = value->find("numTrafficClasses");
   return count != value->end() && count->is_number_unsigned() ? count->get<unsigned>() : 0;
}

}  // namespace Host
