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
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class ConfigPolicerKeys : public SmLifecycle<ConfigPolicerKeys> {
public:
   using Dir = InterfacePolicing::PolicerDir;

   ConfigPolicerKeys() { startUp(); }
   ~ConfigPolicerKeys() override;

   // Follows the configuration (null: none).
   void configIs(Pelko::Ptr<Qos::PolicingConfig const> const& config);

   // fn(key, direction) for every configured key carried by `intf`: the
   // input direction's first, then output, then cpu, each in key order.
   void forEachKeyOf(Plexa::IntfId const& intf,
                     FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const;

   struct ConfigHooks {
      ConfigPolicerKeys& keys;
      void onIntfPolicer(Qos::IntfPairKey const& key) {
         keys.keyChanged(Dir::policerDirInput_, key);
      }
      void onIntfPolicerOutput(Qos::IntfPairKey const& key) {
         keys.keyChanged(Dir::policerDirOutput_, key);
      }
      void onIntfPolicerCpu(Qos::IntfPairKey const& key) {
         keys.keyChanged(Dir::policerDirCpu_, key);
      }
   };

private:
   void keyChanged(Dir dir, Qos::IntfPairKey const& key);

   SmInput<Qos::PolicingConfig const> config_;
   std::map<Plexa::IntfId, std::set<std::pair<Dir, Qos::IntfPairKey>>> byCarrier_;

public:
   using Rows = InputRows<InputRow<&ConfigPolicerKeys::config_, ConfigHooks>>;
};

}  // namespace Qos::Agent
