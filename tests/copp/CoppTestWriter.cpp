// copp-test-writer: a hardware agent's CoPP counter writer, as a process of
// its own. It takes its current table "counters/copp/<writer>/current" in
// the namespace over (keeping the records an earlier process left, or
// dropping them), writes the records it is given and exits, leaving the
// table in shared memory; or removes the table.
//
//    copp-test-writer NAMESPACE WRITER [drop] [gone] [KEY=OUT[/DROP[/OUTBYTES]]]... [spin=MS]
//
// With spin=MS it goes on raising every given record's out packets by one,
// one write after another, for MS milliseconds. It prints the table's
// generation and record count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/Qos/AllCoppCounters.h"
#include "platform/KivSharedMem/EntityManager.h"

namespace {

Pelko::U64 number(std::string const& s) {
   return std::stoull(s);
}

Qos::CoppCounter parsed(std::string const& arg) {
   Qos::CoppCounter c;
   auto const eq = arg.find('=');
   c.key = Qos::PolicyClassMapTobrinIndex(number(arg.substr(0, eq)));
   std::vector<Pelko::U64> values;
   for (std::size_t at = eq + 1; at <= arg.size();) {
      auto const slash = arg.find('/', at);
      auto const end = slash == std::string::npos ? arg.size() : slash;
      values.push_back(number(arg.substr(at, end - at)));
      at = end + 1;
   }
   if (!values.empty()) c.stats.outPackets = values[0];
   if (values.size() > 1) c.stats.dropPackets = values[1];
   if (values.size() > 2) c.stats.outBytes = values[2];
   return c;
}

}  // namespace

int main(int argc, char** argv) {
   if (argc < 3) {
      std::fprintf(stderr, "usage: copp-test-writer NAMESPACE WRITER [drop] [gone] [K=OUT]...\n");
      return 2;
   }
   std::string const path = std::string("counters/copp/") + argv[2] + "/current";
   KivSharedMem::EntityManager em(argv[1], false);
   bool drop = false;
   std::vector<Qos::CoppCounter> records;
   long spinMs = 0;
   for (int i = 3; i < argc; ++i) {
      std::string const a = argv[i];
      if (a == "drop") {
         drop = true;
      } else if (a == "gone") {
         return em.doUnmount(path, true) ? 0 : 1;
      } else if (a.rfind("spin=", 0) == 0) {
         spinMs = std::stol(a.substr(5));
      } else {
         records.push_back(parsed(a));
      }
   }
   KivTobrin::MountInfo info(KivTobrin::MountInfo::write_);
   info.collectionInfoIs({"counter", 0, drop});
   if (!em.doMount(path, "Qos::AllCoppCounters", info)) {
      std::fprintf(stderr, "copp-test-writer: %s\n", em.lastError().c_str());
      return 1;
   }
   auto const table = Pelko::dynamicCast<Qos::AllCoppCounters>(em.getEntity(path));
   for (auto const& r : records) table->counterIs(r);
   auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(spinMs);
   while (spinMs > 0 && std::chrono::steady_clock::now() < until)
      for (auto& r : records) {
         ++r.stats.outPackets;
         table->counterIs(r);
      }
   std::printf(
       "generation %llu records %llu\n",
       static_cast<unsigned long long>(
           Tobrin::SharedTable::openReader(em.shmName(path), "Qos::AllCoppCounters")->generation()),
       static_cast<unsigned long long>(table->counter().size()));
   em.doUnmountAll(false);
   return 0;
}
