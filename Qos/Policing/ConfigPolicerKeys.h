#pragma once
// The configured interface-policer keys by the interface that carries
// them: a port key under its port (a port sub-interface's under its
// parent), a LAG key under its LAG (a LAG sub-interface's under its LAG).
// Kept in step with the configuration's three collections, so that a port
// joining or leaving a LAG looks at the keys that concern it alone.
#include <map>
#include <set>
#include <utility>

#include "Qos/Sm/FunctionRef.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class ConfigPolicerKeys : public Pelko::Node {
public:
   using Dir = InterfacePolicing::PolicerDir;

   ConfigPolicerKeys() = default;
   ~ConfigPolicerKeys() override;

   // Follows the configuration (null: none).
   void configIs(Pelko::Ptr<Qos::PolicingConfig const> const& config);

   // fn(key, direction) for every configured key carried by `intf`: the
   // input direction's first, then output, then cpu, each in key order.
   void forEachKeyOf(Plexa::IntfId const& intf,
                     FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const;

private:
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                        void const* key, void const*);
   void keyChanged(Dir dir, Qos::IntfPairKey const& key);

   Pelko::Ptr<Qos::PolicingConfig const> config_;
   Pelko::Subscriber sub_{this, &dispatch};
   std::map<Plexa::IntfId, std::set<std::pair<Dir, Qos::IntfPairKey>>> byCarrier_;
};

}  // namespace Qos::Agent
