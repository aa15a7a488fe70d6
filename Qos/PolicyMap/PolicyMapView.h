#pragma once
// What the collaborators of a policy-map machine read of it: what it is made
// with, its configuration, name and map type, its status, whether its
// start-up replay ran, the head of its trace lines, and its zombie mark. The
// machine answers; a collaborator needs no header of the machine for it.
#include <string>

#include "Qos/PolicyMap/PolicyMapEnv.h"
#include "platform/Pelko/Node.h"

namespace Qos::Agent {

class PolicyMapView {
public:
   virtual PolicyMapEnv const& env() const = 0;
   virtual Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig() const = 0;
   virtual Pelko::String pmapName() const = 0;
   virtual Qos::MapType mapType() const = 0;
   virtual bool initialized() const = 0;
   virtual std::string prefix() const = 0;
   // The status of the map type (null without one).
   virtual Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const = 0;
   // The machine as a node: its zombie mark.
   Pelko::Node const& node() const { return node_; }

protected:
   explicit PolicyMapView(Pelko::Node const& node) : node_(node) {}
   ~PolicyMapView() = default;

private:
   Pelko::Node const& node_;
};

}  // namespace Qos::Agent
