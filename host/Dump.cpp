#include "host/Dump.h"

#include "host/InputError.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

nlohmann::json dumpState(Vantor::EntityManager const& em,
                         std::vector<std::string> const& prefixes) {
   nlohmann::json out = nlohmann::json::object();
   for (auto const& prefix : prefixes) {
      bool found = false;
      em.forEachUnder(prefix, [&](Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e) {
         out[path] = Kiv::entityToJson(*e);
         found = true;
      });
      // Directory entries are not registered paths of their own.
      if (!out.contains(prefix)) {
         if (auto e = em.entity(prefix)) {
            out[prefix] = Kiv::entityToJson(*e);
            found = true;
         }
      }
      if (!found)
         throw InputError("--dump " + Kiv::quoted(prefix) +
                          ": the state holds nothing at or below this path");
   }
   return out;
}

}  // namespace Host
