#include "host/JsonReader.h"

#include <optional>
#include <unordered_set>

#include "host/InputError.h"
#include "platform/Kiv/Excerpt.h"

namespace Host {

namespace {

// A fault found while reading, with the keys that lead to it.
struct Refusal {
   std::vector<std::string> keys;
   std::string reason;
};

// Builds the document as nlohmann's own DOM reader does, without recursion,
// and stops at the first thing the host refuses.
class DomBuilder {
public:
   explicit DomBuilder(Json& root) : root_(root) {}

   bool null() { return value(nullptr); }
   bool boolean(bool v) { return value(v); }
   bool number_integer(Json::number_integer_t v) { return value(v); }
   bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
   bool number_float(Json::number_float_t v, std::string const&) { return value(v); }
   bool string(std::string& v) { return value(std::move(v)); }
   bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }

   bool start_object(std::size_t) { return open(Json::object()); }
   bool start_array(std::size_t) { return open(Json::array()); }
   bool end_object() { return close(); }
   bool end_array() { return close(); }

   bool key(std::string& k) {
      if (!frames_.back().keys.insert(k).second)
         return refuse(keysTo(k), "the key " + Kiv::quoted(k) + " is given twice");
      key_ = std::move(k);
      return true;
   }

   bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& e) {
      // 406: a number that overflows a double, the only fault that is not
      // one of syntax.
      if (e.id == 406)
         return refuse(keysTo(frames_.empty() ? std::string() : nextKey()),
                       "a number beyond the range of a double");
      syntax_ = Kiv::untagged(e.what());
      return false;
   }

   std::optional<Refusal> const& refusal() const { return refusal_; }
   std::string const& syntax() const { return syntax_; }

private:
   struct Frame {
      Json* at;
      std::string name;  // its key in the container around it
      // An object's keys so far: the ordered object looks its keys up one
      // by one.
      std::unordered_set<std::string> keys;
   };

   std::string nextKey() const {
      auto const& top = *frames_.back().at;
      return top.is_array() ? std::to_string(top.size()) : key_;
   }

   std::vector<std::string> keysTo(std::string last) const {
      std::vector<std::string> keys;
      for (std::size_t i = 1; i < frames_.size(); ++i) keys.push_back(frames_[i].name);
      if (!frames_.empty()) keys.push_back(std::move(last));
      return keys;
   }

   // Where the next value goes.
   Json* slot() {
      if (frames_.empty()) return &root_;
      auto& top = *frames_.back().at;
      if (top.is_array()) {
         top.push_back(nullptr);
         return &top.back();
      }
      // The key is new (key() refuses a repeated one): appended in place.
      auto& members = static_cast<Json::object_t::Container&>(top.get_ref<Json::object_t&>());
      members.emplace_back(key_, nullptr);
      return &members.back().second;
   }

   bool value(Json v) {
      *slot() = std::move(v);
      return true;
   }

   bool open(Json empty) {
      std::string name = frames_.empty() ? std::string() : nextKey();
      if (frames_.size() == maxJsonDepth)
         return refuse(keysTo(name),
                       "nested deeper than " + std::to_string(maxJsonDepth) + " levels");
      auto* at = slot();
      *at = std::move(empty);
      frames_.push_back({at, std::move(name), {}});
      return true;
   }

   bool close() {
      frames_.pop_back();
      return true;
   }

   bool refuse(std::vector<std::string> keys, std::string reason) {
      refusal_ = Refusal{std::move(keys), std::move(reason)};
      return false;
   }

   Json& root_;
   std::vector<Frame> frames_;
   std::string key_;
   std::optional<Refusal> refusal_;
   std::string syntax_;
};

}  // namespace

std::string joinedKeys(std::vector<std::string> const& keys, std::size_t from) {
   std::string out;
   for (std::size_t i = from; i < keys.size(); ++i) out += (i == from ? "" : "/") + keys[i];
   return out;
}

Json parseInputJson(std::string const& text, std::string const& what, JsonPlacer const& placer) {
   Json root;
   DomBuilder builder(root);
   bool ok = false;
   try {
      ok = Json::sax_parse(text, &builder);
   } catch (Json::exception const& e) {
      throw InputError(what + ": malformed JSON: " + Kiv::untagged(e.what()));
   }
   if (ok) return root;
   if (auto const& r = builder.refusal()) {
      auto const place = placer ? placer(r->keys, root) : std::string();
      throw InputError(what + ": " + (place.empty() ? "" : place + ": ") + r->reason);
   }
   throw InputError(what + ": malformed JSON: " + builder.syntax());
}

}  // namespace Host
