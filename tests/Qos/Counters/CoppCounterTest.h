#pragma once
// A test of the counter poller folding the CoPP tables: its world, the
// agent's side of the tables in a namespace of the test's own, and the
// poller made with the table holder as the root makes it.
#include "tests/Qos/Counters/CoppTableTestSupport.h"
#include "tests/Qos/Counters/CounterTestSupport.h"

namespace QosTest {

class CoppCounterTest : public CounterTest {
protected:
   static constexpr char pmapName[] = "copp-system-policy";

   // The poller made and its start-up pass run.
   void startPoller() {
      auto in = inputs();
      in.coppCounterTobrinTables = agent.tables;
      poller = Qos::Agent::CounterPollSm::CounterPollSmIs(in);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   // Writer "fabric" counts class "bgp" of the policy-map at index 5.
   void announce() { agent.dir->entryIs("fabric", writerConfig("fabric", {{"bgp", 5}})); }
   Counts bgp() { return countsOf(*cls(copp, pmapName, "bgp")); }

   ShmNamespace ns;
   CoppAgentSide agent{ns};
};

}  // namespace QosTest
