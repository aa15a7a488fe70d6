/*
 * Subscribes to the publisher of one entity and appends the attribute id of each notification to a
 * vector that tests read, count or clear. The static callback finds its log through the owner of
 * the subscriber.
 */
#pragma once
// Every publication of one entity, by attribute id, in order.
#include <cstddef>
#include <vector>

#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"

namespace QosTest {

class PublicationLog : public Pelko::Node {
public:
   explicit PublicationLog(Kiv::Entity const& e) : sub_(this, &record) {
      e.publisher().subscriberAdd(&sub_, false);
   }
   std::vector<Pelko::FieldId> const& attrs() const { return attrs_; }
   std::size_t count(Pelko::FieldId attr) const {
      std::size_t n = 0;
      for (auto a : attrs_) n += a == attr;
      return n;
   }
   std::size_t total() const { return attrs_.size(); }
   void clear() { attrs_.clear(); }

private:
   static void record(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                      void const*, void const*) {
      static_cast<PublicationLog*>(s->owner())->attrs_.push_back(attr);
   }
   // Declared before sub_, so it exists before the subscriber is made and is destroyed after it.
   std::vector<Pelko::FieldId> attrs_;
   Pelko::Subscriber sub_;
};

}  // namespace QosTest
