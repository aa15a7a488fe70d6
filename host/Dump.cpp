#include "host/Dump.h"

#include <iomanip>
#include <map>
#include <ostream>
#include <streambuf>

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

namespace {

// The entities dumped, by path (the order of a JSON object's keys).
std::map<std::string, Pelko::Ptr<Kiv::Entity>> entitiesUnder(
    Vantor::EntityManager const& em, std::vector<std::string> const& prefixes) {
   std::map<std::string, Pelko::Ptr<Kiv::Entity>> out;
   for (auto const& prefix : prefixes) {
      em.forEachUnder(prefix, [&](Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e) {
         out[path] = e;
      });
      // Directory entries are not registered paths of their own.
      if (!out.contains(prefix))
         if (auto e = em.entity(prefix)) out[prefix] = e;
   }
   return out;
}

// Passes text on with every line after the first indented by two spaces:
// a value printed at the top level as it reads one level down.
class IndentBuf : public std::streambuf {
public:
   explicit IndentBuf(std::streambuf* to) : to_(to) {}

protected:
   int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return c;
      if (to_->sputc(traits_type::to_char_type(c)) == traits_type::eof()) return traits_type::eof();
      if (traits_type::to_char_type(c) == '\n' && to_->sputn("  ", 2) != 2)
         return traits_type::eof();
      return c;
   }
   std::streamsize xsputn(char const* s, std::streamsize n) override {
      std::streamsize done = 0;
      while (done < n) {
         std::streamsize line = done;
         while (line < n && s[line] != '\n') ++line;
         if (to_->sputn(s + done, line - done) != line - done) return done;
         done = line;
         if (done < n) {
            if (overflow(traits_type::to_int_type('\n')) == traits_type::eof()) return done;
            ++done;
         }
      }
      return done;
   }
   int sync() override { return to_->pubsync(); }

private:
   std::streambuf* to_;
};

}  // namespace

nlohmann::json dumpState(Vantor::EntityManager const& em,
                         std::vector<std::string> const& prefixes) {
   nlohmann::json out = nlohmann::json::object();
   for (auto const& [path, e] : entitiesUnder(em, prefixes)) out[path] = Kiv::entityToJson(*e);
   return out;
}

void writeState(std::ostream& out, Vantor::EntityManager const& em,
                std::vector<std::string> const& prefixes) {
   auto const entities = entitiesUnder(em, prefixes);
   if (entities.empty()) {
      out << "{}";
      return;
   }
   IndentBuf indent(out.rdbuf());
   std::ostream nested(&indent);
   char const* sep = "{\n  ";
   for (auto const& [path, e] : entities) {
      out << sep << nlohmann::json(path).dump() << ": ";
      nested << std::setw(2) << Kiv::entityToJson(*e);
      sep = ",\n  ";
   }
   nested.flush();
   out << "\n}";
}

}  // namespace Host
