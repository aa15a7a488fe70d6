#include "host/Dump.h"

#include <map>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "host/InputError.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

namespace {

// The entities dumped, by path (the order of a JSON object's keys).
std::map<std::string, Pelko::Ptr<Kiv::Entity>> entitiesUnder(
    Vantor::EntityManager const& em, std::vector<std::string> const& prefixes) {
   std::map<std::string, Pelko::Ptr<Kiv::Entity>> out;
   for (auto const& prefix : prefixes) {
      bool found = false;
      em.forEachUnder(prefix, [&](Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e) {
         out[path] = e;
         found = true;
      });
      // Directory entries are not registered paths of their own.
      if (!out.contains(prefix)) {
         if (auto e = em.entity(prefix)) {
            out[prefix] = e;
            found = true;
         }
      }
      if (!found)
         throw InputError("--dump " + Kiv::quoted(prefix) +
                          ": the state holds nothing at or below this path");
   }
   return out;
}

// Writes JSON as dump(2) lays it out, at `indent` spaces: an object's
// members one per line, its keys sorted, an empty object as "{}"; only a
// directory's entries keep the directory's order, ahead of its attributes.
class Writer {
public:
   explicit Writer(std::ostream& out) : out_(out) {}

   // A value printed by the JSON library, its continuation lines indented.
   void value(nlohmann::json const& j, int indent) {
      std::string const text = j.dump(2);
      std::string_view rest(text);
      for (auto nl = rest.find('\n'); nl != std::string_view::npos; nl = rest.find('\n')) {
         out_ << rest.substr(0, nl + 1);
         spaces(indent);
         rest.remove_prefix(nl + 1);
      }
      out_ << rest;
   }

   // The object of an entity's attributes, its nested entities written one
   // at a time; a directory's entries follow, in the directory's order.
   void entity(Kiv::Entity const& e, int indent) {
      auto const* t = e.typeInfo();
      auto const* codec = Kiv::jsonCodec(t);
      auto const* dir = dynamic_cast<Kiv::Dir const*>(&e);
      Entries entries;
      if (dir)
         dir->entityPtrIteratorConst(
             [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& c) {
                entries.emplace_back(name, c.ptr());
             });
      nlohmann::json attrs = nlohmann::json::object();
      Children children;
      if (codec && codec->attrsToJson && codec->forEachChild) {
         codec->attrsToJson(e, attrs);
         // Every collection of nested entities, empty ones too, by name; each
         // entry by its key text, as the JSON object would order them.
         for (auto const& a : t->allAttrs())
            if (a.kind == Kiv::AttrKind::entities) children[a.name];
         auto const visit = [&](char const* attr, std::string const& key, Kiv::Entity const& c) {
            children[attr][key] = &c;
         };
         codec->forEachChild(e, Kiv::ChildVisitor(visit));
      } else if (!dir) {
         value(Kiv::entityValueJson(e), indent);
         return;
      }
      // The directory's codec writes its entries too: they come last here.
      for (auto const& [name, _] : entries) attrs.erase(name);
      members(indent, attrs, children, entries);
   }

   // {"type": ..., "value": ...}: the keys in that (sorted) order.
   void typed(Kiv::Entity const& e, int indent) {
      auto const* t = e.typeInfo();
      out_ << "{\n";
      spaces(indent + 2);
      key("type");
      value(nlohmann::json(t ? t->name : "?"), indent + 2);
      out_ << ",\n";
      spaces(indent + 2);
      key("value");
      entity(e, indent + 2);
      out_ << '\n';
      spaces(indent);
      out_ << '}';
   }

   void key(std::string const& k) { out_ << nlohmann::json(k).dump() << ": "; }
   // The start of an object's next member: the separator (the object's
   // opening before the first), the indent and the key.
   void member(char const*& sep, std::string const& k, int indent) {
      out_ << sep;
      sep = ",\n";
      spaces(indent);
      key(k);
   }
   void spaces(int n) {
      for (int i = 0; i < n; ++i) out_.put(' ');
   }

private:
   using Children = std::map<std::string, std::map<std::string, Kiv::Entity const*>>;
   using Entries = std::vector<std::pair<std::string, Kiv::Entity const*>>;

   void members(int indent, nlohmann::json const& attrs, Children const& children,
                Entries const& entries) {
      auto a = attrs.items().begin();
      auto const aEnd = attrs.items().end();
      auto c = children.begin();
      if (a == aEnd && c == children.end() && entries.empty()) {
         out_ << "{}";
         return;
      }
      char const* sep = "{\n";
      for (auto const& [name, entry] : entries) {
         member(sep, name, indent + 2);
         typed(*entry, indent + 2);
      }
      while (a != aEnd || c != children.end()) {
         if (c == children.end() || (a != aEnd && a.key() < c->first)) {
            member(sep, a.key(), indent + 2);
            value(a.value(), indent + 2);
            ++a;
         } else {
            member(sep, c->first, indent + 2);
            collection(c->second, indent + 2);
            ++c;
         }
      }
      out_ << '\n';
      spaces(indent);
      out_ << '}';
   }

   void collection(std::map<std::string, Kiv::Entity const*> const& entries, int indent) {
      if (entries.empty()) {
         out_ << "{}";
         return;
      }
      char const* sep = "{\n";
      for (auto const& [k, child] : entries) {
         member(sep, k, indent + 2);
         entity(*child, indent + 2);
      }
      out_ << '\n';
      spaces(indent);
      out_ << '}';
   }

   std::ostream& out_;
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
   Writer w(out);
   char const* sep = "{\n";
   for (auto const& [path, e] : entities) {
      w.member(sep, path, 2);
      w.typed(*e, 2);
   }
   out << "\n}";
}

}  // namespace Host
