#pragma once
// Every write of some entities and of everything below them, as they stand
// when the count starts: a poll in which nothing moved must write none.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Kiv/Entity.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Ptr.h"
#include "tests/support/PublicationLog.h"

namespace QosTest {

class WriteCount {
public:
   explicit WriteCount(std::vector<Kiv::Entity const*> const& roots) {
      for (auto const* root : roots) follow(*root);
   }
   std::size_t writes() const {
      std::size_t n = 0;
      for (auto const& log : logs_) n += log->total();
      return n;
   }

private:
   void follow(Kiv::Entity const& e) {
      logs_.push_back(Pelko::make<PublicationLog>(e));
      if (auto const* codec = Kiv::jsonCodec(e.typeInfo()); codec && codec->forEachChild)
         codec->forEachChild(
             e, Kiv::ChildVisitor([&](char const*, std::string const&, Kiv::Entity const& child) {
                follow(child);
             }));
   }

   std::vector<Pelko::Ptr<PublicationLog>> logs_;
};

}  // namespace QosTest
