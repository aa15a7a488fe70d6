#pragma once
// The CoPP counter tables of a state file. A hardware agent writes its
// table "counters/copp/<agent>/current" in shared memory, not in the state
// database, so a state file may give one as
//
//    "counters/copp/fabric/current": {
//      "type": "Qos::AllCoppCounters",
//      "value": {"counter": {"5": {"stats": {"outPackets": 100, "outBytes": 6400}}}}
//    }
//
// (each record under its table index; "key", when given, must be that
// index). The host writes such tables as their hardware agent would, before
// the agent starts, and holds them while it runs. Their namespace is
// TOBRIN_NAMESPACE when set; otherwise one of the run's own, whose tables
// (the agent's shadow tables too) go when the run ends, as shared memory
// does when a switch restarts.
#include <string>
#include <vector>

#include "host/JsonReader.h"
#include "platform/KivSharedMem/EntityManager.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Vantor/EntityManager.h"

namespace Host {

struct SharedTableEntry {
   std::string path;
   Json value;
};

// Takes the table entries out of the state, checked; an entry that names
// no table a hardware agent writes, or a record that does not read, is an
// InputError naming the place.
std::vector<SharedTableEntry> takeSharedTables(Json& state, std::string const& file);

class SharedTables {
public:
   // Sets the namespace of em's tables and writes the tables there.
   SharedTables(Vantor::EntityManager& em, std::vector<SharedTableEntry> const& tables);
   ~SharedTables() { finish(); }
   SharedTables(SharedTables const&) = delete;
   SharedTables& operator=(SharedTables const&) = delete;

   // Lets the tables go: the namespace's tables removed when it is the
   // run's own, those the host wrote left otherwise.
   void finish();

private:
   Pelko::Ptr<KivSharedMem::EntityManager> writer_;
   bool ownNamespace_ = false;
};

}  // namespace Host
