/*
 * Collects an entity's published changes so that a test can compare them as a list. Building a
 * Recorder subscribes its slot; each publish then reaches dispatch, which appends one Change, and
 * take() hands the list over. keyAs supplies the per-attribute functions that turn an untyped key
 * into text.
 */
#pragma once
// Records what an entity publishes: the attribute id and the key's text,
// read while the key is alive.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Kiv/Entity.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Publisher.h"

namespace KtTest {

struct Change {
   Pelko::FieldId attr;
   std::string key;  // "" for no key
   bool operator==(Change const&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, Change const& c) {
   return os << "{" << c.attr << ", \"" << c.key << "\"}";
}

class Recorder {
public:
   using KeyText = std::function<std::string(void const*)>;

   // keyText[attr] turns the published key of attr into text.
   Recorder(Kiv::Entity const& e, std::map<Pelko::FieldId, KeyText> keyText)
       : keyText_(std::move(keyText)) {
      e.publisher().subscriberAdd(&slot_);
   }

   std::vector<Change> take() { return std::exchange(changes_, {}); }

private:
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const* key, void const*) {
      auto* self = static_cast<Slot*>(s)->self;
      std::string text;
      if (key) {
         auto it = self->keyText_.find(attr);
         // "?" marks a key whose attribute has no entry in the map, while "" is left for a change
         // without a key.
         text = it == self->keyText_.end() ? "?" : it->second(key);
      }
      self->changes_.push_back({attr, text});
   }

   std::map<Pelko::FieldId, KeyText> keyText_;
   std::vector<Change> changes_;
   struct Slot : Pelko::Subscriber {
      explicit Slot(Recorder* r) : Pelko::Subscriber(nullptr, &Recorder::dispatch), self(r) {}
      Recorder* self;
   };
   Slot slot_{this};
};

template <class K>
Recorder::KeyText keyAs() {
   // The void pointer carries no type, so K has to be the key type that the attribute publishes.
   return [](void const* k) { return Kiv::keyToText(*static_cast<K const*>(k)); };
}

}  // namespace KtTest
