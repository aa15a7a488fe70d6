/*
 * Keeps three collections of pointers under the same writer names: current tables, shadow tables
 * and writer configurations. The setters, the removals of one entry and the lookups by name go
 * through the three templates below, so the collections treat null and absent names alike. The
 * fold and clear steps walk the current tables and look up the other two by the writer's name.
 */
#include "Qos/Counters/CoppCounterTobrinTables.h"

#include "model/Qos/AllCoppCounters.h"
#include "model/Qos/HardwareEntities.h"

namespace Qos::Agent {

namespace {

// Null removes instead of being stored, so an entry that is present holds a pointer and a null
// from a lookup means the name is absent.
template <class Coll, class P>
void entryIs(Coll& coll, Pelko::String const& name, P const& p) {
   if (p)
      coll.set(name, p);
   else
      coll.erase(name);
}

template <class Coll>
auto entryDel(Coll& coll, Pelko::String const& name) {
   // The pointer is moved out of the erased entry to the caller; an absent name gives a null one.
   auto removed = coll.erase(name);
   return removed ? std::move(*removed) : typename Coll::Value();
}

template <class Coll>
auto entryOf(Coll const& coll, Pelko::String const& name) {
   auto const* p = coll.find(name);
   return p ? *p : typename Coll::Value();
}

}  // namespace

CoppCounterTobrinTables::Ptr CoppCounterTobrinTables::CoppCounterTobrinTablesIs() {
   return Pelko::make<CoppCounterTobrinTables>();
}

Pelko::Ptr<CoppCounterTobrinTables> coppCounterTobrinTablesFactory() {
   return CoppCounterTobrinTables::CoppCounterTobrinTablesIs();
}

CoppCounterTobrinTables::CoppCounterTobrinTables() = default;

CoppCounterTobrinTables::~CoppCounterTobrinTables() {
   writerConfigDelAll();
   shadowDelAll();
   tableDelAll();
}

CoppCounterTobrinTables::TablePtr CoppCounterTobrinTables::table(Pelko::String const& name) const {
   return entryOf(table_, name);
}

CoppCounterTobrinTables::ShadowPtr CoppCounterTobrinTables::shadow(
    Pelko::String const& name) const {
   return entryOf(shadow_, name);
}

CoppCounterTobrinTables::WriterConfigPtr CoppCounterTobrinTables::writerConfig(
    Pelko::String const& name) const {
   return entryOf(writerConfig_, name);
}

void CoppCounterTobrinTables::tableIs(Pelko::String const& name, TablePtr const& t) {
   entryIs(table_, name, t);
}

void CoppCounterTobrinTables::shadowIs(Pelko::String const& name, ShadowPtr const& s) {
   entryIs(shadow_, name, s);
}

void CoppCounterTobrinTables::writerConfigIs(Pelko::String const& name, WriterConfigPtr const& c) {
   entryIs(writerConfig_, name, c);
}

CoppCounterTobrinTables::TablePtr CoppCounterTobrinTables::tableDel(Pelko::String const& name) {
   return entryDel(table_, name);
}

CoppCounterTobrinTables::ShadowPtr CoppCounterTobrinTables::shadowDel(Pelko::String const& name) {
   return entryDel(shadow_, name);
}

CoppCounterTobrinTables::WriterConfigPtr CoppCounterTobrinTables::writerConfigDel(
    Pelko::String const& name) {
   return entryDel(writerConfig_, name);
}

// A fold in progress still holds its tables through folding_, so foldEnds can end their read
// passes after this.
void CoppCounterTobrinTables::tableDelAll() {
   table_.clear();
}

void CoppCounterTobrinTables::shadowDelAll() {
   shadow_.clear();
}

void CoppCounterTobrinTables::writerConfigDelAll() {
   writerConfig_.clear();
}

}  // namespace Qos::Agent
