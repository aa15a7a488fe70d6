/*
 * Finds the first platform guarantee an entity breaks and reports it with its attribute path.
 * platformRefusal() tries the known types in turn through checkAs(), whose check() overload walks
 * the collections and hands each test to a shared Checker. A directory's entries are then checked
 * by recursion, a refusal gaining the entry's name in front. An empty reason means that nothing
 * was refused.
 */
#include "host/PlatformInputs.h"

#include "platform/Bridging/BridgingEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Plexa/IntfId.h"

namespace Host {

namespace {

using Plexa::IntfId;
using Kind = IntfId::Kind;

bool isPort(IntfId const& id, Kind kind) {
   // Number 0 means the port itself: a sub-interface such as Ethernet1.10 has another, and is
   // refused whatever its kind.
   return id.kind() == kind && id.subIntfNum() == 0;
}
bool isEthernetPort(IntfId const& id) {
   return isPort(id, Kind::ethernet);
}
bool isLag(IntfId const& id) {
   return isPort(id, Kind::portChannel);
}

// Keeps the first refusal; later checks do nothing once there is one.
struct Checker {
   InputRefusal found;

   void require(bool ok, std::string attr, char const* why) {
      // A non-empty why marks a fault as found, so each reason passed in must have text.
      if (!ok && found.why.empty()) found = {std::move(attr), why};
   }
};

void check(Lag::Input::Config const& c, Checker& k) {
   c.phyIntfForEach([&](IntfId const& id, auto const& port) {
      auto const at = "phyIntf/" + id.stringValue();
      k.require(isEthernetPort(id), at,
                "a LAG member is an Ethernet port: not a peer port, a sub-interface or a LAG");
      // A port without a LAG passes; only a LAG that is set is tested.
      if (auto lag = port->lag())
         k.require(isLag(lag->intfId()), at + "/lag/intfId",
                   "a LAG is a Port-Channel, not a sub-interface or another kind of port");
   });
}

void check(Interface::EthLagIntfStatusDir const& d, Checker& k) {
   d.intfStatusForEach([&](IntfId const& lag, auto const& status) {
      auto const at = "intfStatus/" + lag.stringValue();
      k.require(isLag(lag), at, "a LAG's status is a Port-Channel's, not a sub-interface's");
      status->memberForEach([&](IntfId const& member, auto const&) {
         k.require(isEthernetPort(member), at + "/member/" + member.stringValue(),
                   "a LAG member is an Ethernet port: not a peer port, a sub-interface or a LAG");
      });
   });
}

void check(Interface::AllEthPhyIntfStatusDir const& d, Checker& k) {
   d.intfStatusForEach([&](IntfId const& id, auto const&) {
      k.require(isEthernetPort(id) || isPort(id, Kind::peerEthernet),
                "intfStatus/" + id.stringValue(),
                "an Ethernet port's status is an Ethernet or peer port's, not a sub-interface's");
   });
}

void check(Interface::SubIntfStatusDir const& d, Checker& k) {
   d.intfStatusForEach([&](IntfId const& id, auto const&) {
      k.require(id.subIntfNum() != 0, "intfStatus/" + id.stringValue(),
                "a sub-interface status names a sub-interface (\"Ethernet1.10\")");
   });
}

void check(Bridging::Config const& c, Checker& k) {
   c.switchIntfConfigForEach([&](IntfId const& id, auto const&) {
      k.require(isEthernetPort(id) || isPort(id, Kind::peerEthernet) || isLag(id),
                "switchIntfConfig/" + id.stringValue(),
                "a switched interface is a port or a LAG, not a sub-interface");
   });
}

template <class T>
bool checkAs(Kiv::Entity const& e, Checker& k) {
   // The result tells whether e is a T, not whether it passed: the caller's chain stops at the
   // matching type, and the outcome lies in k.
   auto const* t = dynamic_cast<T const*>(&e);
   if (t) check(*t, k);
   return t;
}

}  // namespace

InputRefusal platformRefusal(Kiv::Entity const& e) {
   Checker k;
   checkAs<Lag::Input::Config>(e, k) || checkAs<Interface::EthLagIntfStatusDir>(e, k) ||
       checkAs<Interface::AllEthPhyIntfStatusDir>(e, k) ||
       checkAs<Interface::SubIntfStatusDir>(e, k) || checkAs<Bridging::Config>(e, k);
   // Outside the chain above, so a directory of a checked type has its entries walked too.
   if (auto const* dir = dynamic_cast<Kiv::Dir const*>(&e)) {
      dir->entityPtrIteratorConst(
          [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& entry) {
             // The callback returns nothing and so cannot end the walk; without this test a later
             // entry's fault would replace the first.
             if (!k.found.why.empty()) return;
             auto inner = platformRefusal(*entry);
             // A fault at phyIntf/Ethernet1.10 in the entry "input" becomes
             // input/phyIntf/Ethernet1.10; each directory further out adds its own name in front.
             if (!inner.why.empty()) k.found = {name + "/" + inner.attr, inner.why};
          });
   }
   return k.found;
}

}  // namespace Host
