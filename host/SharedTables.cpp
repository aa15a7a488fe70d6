/*
 * Moves the CoPP counter tables of a parsed state into shared memory. takeSharedTables cuts their
 * entries out of the JSON and reads each value once, so that a bad record is refused before a
 * table is mounted. The constructor settles the namespace, mounts each table and reads its kept
 * JSON again, this time writing the records. finish lets the mounts go, and removes tables when
 * the namespace is the run's own; main calls it after the agent's cleanup.
 */
#include "host/SharedTables.h"

#include <unistd.h>

#include <cstdlib>

#include "host/InputError.h"
#include "host/StateFile.h"
#include "model/Qos/AllCoppCounters.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Tobrin/TableNames.h"
#include "platform/TypeLib/RecordJson.h"

namespace Host {

namespace {

constexpr char tableType[] = "Qos::AllCoppCounters";
constexpr std::string_view prefix = "counters/copp/";
constexpr std::string_view suffix = "/current";

bool tablePath(std::string_view path) {
   return path.starts_with(prefix) && path.ends_with(suffix);
}

// The records of a table's value, read as the table will hold them.
std::vector<Qos::CoppCounter> recordsOf(Json const& value, std::string const& file,
                                        std::string const& path) {
   auto const fault = [&](std::string const& attr, std::string const& why) {
      return InputError(placeText(file, path, attr, why));
   };
   // An empty object passes and gives no records; the constructor still mounts its table.
   if (!value.is_object()) throw fault("", "expected {\"counter\": {...}}");
   std::vector<Qos::CoppCounter> out;
   for (auto const& [name, v] : value.items()) {
      if (name != "counter") throw fault(name, "unknown attribute");
      if (!v.is_object()) throw fault(name, "expected an object of records by table index");
      for (auto const& [index, record] : v.items()) {
         std::string const attr = "counter/" + index;
         Qos::CoppCounter c;
         try {
            c.key = Kiv::keyFromText<Qos::PolicyClassMapTobrinIndex>(index);
         } catch (std::exception const& e) {
            throw fault(attr, e.what());
         }
         if (!record.is_object()) throw fault(attr, "expected {\"stats\": {...}}");
         for (auto const& [field, fv] : record.items()) {
            try {
               if (field == "stats") {
                  // Goes through text because recordFromJson is handed an nlohmann::json, parsed
                  // afresh, rather than the host's Json.
                  TypeLib::recordFromJson(nlohmann::json::parse(fv.dump()), c.stats);
               } else if (field == "key") {
                  // The type is tested before the number is fetched. Under index "5" a key of 5
                  // passes, while 6, -5 or the string "5" is refused.
                  if (!fv.is_number_unsigned() || fv.get<Pelko::U64>() != c.key.value())
                     throw fault(attr + "/key", "expected the record's table index, " + index);
               } else {
                  throw fault(attr + "/" + field, "unknown field");
               }
            } catch (Kiv::JsonError const& e) {
               // A fault at outPackets of record 5 is placed at "counter/5/stats/outPackets", one
               // without a place of its own at "counter/5/stats".
               throw fault(attr + "/stats" + (e.where().empty() ? "" : "/" + e.where()),
                           e.reason());
            }
         }
         out.push_back(c);
      }
   }
   return out;
}

}  // namespace

std::vector<SharedTableEntry> takeSharedTables(Json& state, std::string const& file) {
   std::vector<SharedTableEntry> out;
   // Left for entitiesFromState, which refuses a state that is no object.
   if (!state.is_object()) return out;
   // No increment in the header: erase below already returns the next entry, and a second step
   // would skip one.
   for (auto it = state.begin(); it != state.end();) {
      std::string const path = it.key();
      if (!tablePath(path)) {
         ++it;
         continue;
      }
      auto const& entry = it.value();
      if (auto const f = Tobrin::pathFault(path); !f.empty())
         throw InputError(placeText(file, path, "", f));
      if (path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()).find('/') !=
          std::string::npos)
         throw InputError(placeText(file, path, "",
                                    "a CoPP counter table is "
                                    "counters/copp/<agent>/current"));
      if (!entry.is_object() || !entry.contains("type") || entry["type"] != tableType)
         throw InputError(placeText(
             file, path, "",
             std::string("expected {\"type\": \"") + tableType + "\", \"value\": {...}}"));
      Json const value = entry.contains("value") ? entry["value"] : Json::object();
      // Called for its exceptions; the records are dropped and read again when the table is
      // written.
      recordsOf(value, file, path);
      out.push_back({path, value});
      it = state.erase(it);
   }
   return out;
}

SharedTables::SharedTables(Vantor::EntityManager& em, std::vector<SharedTableEntry> const& tables) {
   // A variable set to nothing counts as unset. Process 4321 then gets "qos-agent-4321", apart
   // from other running processes.
   char const* const given = std::getenv("TOBRIN_NAMESPACE");
   if (!given || !*given) {
      em.sharedMemIs("qos-agent-" + std::to_string(::getpid()), false);
      ownNamespace_ = true;
   }
   // Must follow the naming above, as the writer takes its namespace from em.
   writer_ = Pelko::make<KivSharedMem::EntityManager>(em.sharedMemName(), false);
   for (auto const& t : tables) {
      KivTobrin::MountInfo info(KivTobrin::MountInfo::write_);
      info.collectionInfoIs({"counter", 0, true});
      if (!writer_->doMount(t.path, tableType, info))
         throw InputError(placeText("", t.path, "", writer_->lastError()));
      auto const table = Pelko::dynamicCast<Qos::AllCoppCounters>(writer_->getEntity(t.path));
      for (auto const& c : recordsOf(t.value, "", t.path)) table->counterIs(c);
   }
}

void SharedTables::finish() {
   // The reset below makes a second call do nothing, so the destructor may follow main's own call.
   if (!writer_) return;
   // Unmounts without removal, so tables in a given namespace outlive the run.
   writer_->doUnmountAll(false);
   if (ownNamespace_)
      for (auto const& path : writer_->tablePaths("")) writer_->doUnmount(path, true);
   writer_.reset();
}

}  // namespace Host
