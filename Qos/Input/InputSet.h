#pragma once
// The QoS inputs as the selections see them: the entries of the input
// directory that are a Qos::Input::Config, in the directory's order. An
// absent directory holds no input.
#include <utility>

#include "model/Qos/InputEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class InputSet {
public:
   explicit InputSet(Pelko::Ptr<Kiv::Dir const> dir) : dir_(std::move(dir)) {}

   // fn(input) for every input in the directory's order; other entries are
   // not inputs.
   template <class Fn>
   void forEach(Fn&& fn) const {
      if (!dir_) return;
      dir_->entityPtrIteratorConst([&](std::string const&, Pelko::Ptr<Kiv::Entity> const& e) {
         if (auto const* in = dynamic_cast<Qos::Input::Config const*>(e.ptr())) fn(*in);
      });
   }

   // Whether some input has an entry for the interface.
   bool anyConfigures(Plexa::IntfId const& intf) const;

private:
   Pelko::Ptr<Kiv::Dir const> dir_;
};

}  // namespace Qos::Agent
