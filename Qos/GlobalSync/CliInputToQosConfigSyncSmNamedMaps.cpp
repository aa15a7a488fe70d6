// The named maps and profiles of the command-line input mirrored into the
// resolved configuration: one mirror per family, the handlers of the
// family's names around it, and the routing of the input's collections.
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using Sm = CliInputToQosConfigSyncSm;
// Handed with the collection's name to the mirrors, both when a single map gets its nested machine
// and when follow makes them for the whole input.
constexpr char owner[] = "Qos::Agent::CliInputToQosConfigSyncSm";

// Families traced at level 6 write the text line alone; at level 8 the
// record in the trace file too.
template <class... Args>
void traced(int level, fmt::format_string<Args...> format, Args&&... args) {
   auto& t = Sm::tracer();
   // Only one branch runs per call, so the arguments are forwarded once although both branches
   // name them.
   if (level == 6)
      t.text(level, format, std::forward<Args>(args)...);
   else
      t.trace(level, format, std::forward<Args>(args)...);
}

// The entry handlers' lines: four families write one, the others none.
template <class F>
void tracedChange(F, typename F::Name const&, typename F::Key) {}
// The first parameter is an empty tag that picks the overload. The signature has to match the
// family's Name and Key exactly: if Key became another type, the template above would be the
// better match and the line would silently vanish.
void tracedChange(CliNamedMaps::CosToTcProfile, Qos::CosToTcProfileName const& name,
                  Qos::CosDeiPair key) {
   traced(8, "CliInputToQosConfigSyncSm::handleCosToTcProfileMappingChange ( {} , ( {} , {} ) ) ",
          name, unsigned(key.cos.value()), unsigned(key.dei.value()));
}
// Writes the key only, not the traffic class it maps to. A whole-map copy visits every slot, so it
// writes one such line per EXP slot.
void tracedChange(CliNamedMaps::ExpToTcProfile, Qos::ExpToTcProfileName const& name, Qos::Exp key) {
   traced(8, "CliInputToQosConfigSyncSm::handleExpToTcProfileMappingChange ( {} , {} )", name,
          unsigned(key.value()));
}
void tracedChange(CliNamedMaps::DscpToTcNamedMap, Qos::DscpToTcMapName const& name, Qos::Dscp key) {
   traced(8, "CliInputToQosConfigSyncSm::handleDscpToTcMapChange ( {}, {} )", name,
          unsigned(key.value()));
}
void tracedChange(CliNamedMaps::DscpToDscpNamedMap, Qos::DscpToDscpMapName const& name,
                  Qos::Dscp key) {
   // The entry handler calls this before it asks copying(), so the line shows that a change
   // arrived, not that it was copied.
   traced(8, "CliInputToQosConfigSyncSm::handleDscpToDscpMapChange ( {}, {} )", name,
          unsigned(key.value()));
}

}  // namespace

unsigned Sm::trafficClasses() const {
   // Without a hardware status the count is 0, and a walk over hardware pairs then visits only
   // keys the target already has. A source pair (3, 0) new to the target waits for
   // namedMapsTrafficClassesChanged or for a change of that entry.
   return hwStatus_ ? hwStatus_->numTrafficClasses() : 0;
}

// Generates one family's accessors and its three handlers, which nest: the one without arguments
// deletes output maps the input lacks and calls the one taking a name for each input map. That one
// makes or deletes the output map and calls the entry handler for every key walked, which does the
// actual write. Each level asks copying() again because each can also be entered on its own.
#define QOS_CLI_SYNC_DEFINE_NAMED_MAP(Kind, coll, change, level, all, one)                         \
   Pelko::Ptr<Sm::NestedSm_##Kind> Sm::coll##Is(                                                   \
       Pelko::Ptr<CliNamedMaps::Kind::Map const> const& map) {                                     \
      return coll##_.is(this, map, zombie(), {#coll, owner});                                      \
   }                                                                                               \
   Pelko::Ptr<CliNamedMaps::Kind::Map const> Sm::coll##Del(CliNamedMaps::Kind::Name const& name) { \
      return coll##_.del(name);                                                                    \
   }                                                                                               \
   void Sm::coll##DelAll() {                                                                       \
      coll##_.delAll();                                                                            \
   }                                                                                               \
   bool Sm::coll##Has(CliNamedMaps::Kind::Name const& name) const {                                \
      return coll##_.find(name) != nullptr;                                                        \
   }                                                                                               \
   Sm::NestedSm_##Kind* Sm::coll(CliNamedMaps::Kind::Name const& name) const {                     \
      return coll##_.find(name);                                                                   \
   }                                                                                               \
   void Sm::handle##Kind() {                                                                       \
      traced(level, "CliInputToQosConfigSyncSm::handle" #Kind all);                                \
      if (!copying()) return;                                                                      \
      Pelko::Ptr<Qos::Config> const config = config_;                                              \
      Mirror_##Kind::copyAll(*cliConfig(), *config,                                                \
                             [&](CliNamedMaps::Kind::Name const& name) { handle##Kind(name); });   \
   }                                                                                               \
   void Sm::handle##Kind(CliNamedMaps::Kind::Name const& name) {                                   \
      traced(level, "CliInputToQosConfigSyncSm::handle" #Kind one, name);                          \
      if (!copying()) return;                                                                      \
      Pelko::Ptr<Qos::Config> const config = config_;                                              \
      Mirror_##Kind::copyMap(*cliConfig(), *config, name, trafficClasses(),                        \
                             [&](CliNamedMaps::Kind::Key key) { change(name, key); });             \
   }                                                                                               \
   void Sm::change(CliNamedMaps::Kind::Name const& name, CliNamedMaps::Kind::Key key) {            \
      tracedChange(CliNamedMaps::Kind{}, name, key);                                               \
      if (!copying()) return;                                                                      \
      Pelko::Ptr<Qos::Config> const config = config_;                                              \
      Mirror_##Kind::copyEntry(*cliConfig(), *config, name, key);                                  \
   }
// The entry handler's name in this table must agree with the one the family passes to
// QOS_NAMED_MAP_CHANGE, since the family's change calls the owner by that name.
QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_DEFINE_NAMED_MAP)
#undef QOS_CLI_SYNC_DEFINE_NAMED_MAP

void Sm::namedMapsFollow() {
   // The collections to follow belong to the input, so without one there is nothing to walk.
   if (!cliConfig_) return;
#define QOS_CLI_SYNC_FOLLOW(Kind, coll, ...) \
   coll##_.follow(this, *cliConfig(), zombie(), {#coll, owner});
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_FOLLOW)
#undef QOS_CLI_SYNC_FOLLOW
}

// Brings every family in line whatever changed: stale output maps go first, then each input map is
// copied again by its family's walk.
void Sm::namedMapsReplay() {
#define QOS_CLI_SYNC_REPLAY(Kind, ...) handle##Kind();
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_REPLAY)
#undef QOS_CLI_SYNC_REPLAY
}

// The maps whose copy walks the hardware's traffic classes are copied
// again when the count changes.
void Sm::namedMapsTrafficClassesChanged() {
// The family's walk decides at compile time, so a new family joins by its Walk alone. When the
// count goes from 8 to 10, the walk grows from 24 to 30 pairs and picks up (8, 0) to (9, 2). When
// it falls back, pairs of classes 8 and 9 are still visited as keys the target holds, so they stay
// as long as the source has them.
#define QOS_CLI_SYNC_RECOPY(Kind, ...) \
   if constexpr (CliNamedMaps::Kind::Walk::followsTrafficClasses) handle##Kind();
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_RECOPY)
#undef QOS_CLI_SYNC_RECOPY
}

// The output map is brought in line before the nested machine that will
// follow the input map's entries exists; a zombie still makes and removes
// the nested machines.
#define QOS_CLI_SYNC_DEFINE_CHANGED(Kind, coll, ...)              \
   void Sm::coll##Changed(CliNamedMaps::Kind::Name const& name) { \
      if (!zombie()) handle##Kind(name);                          \
      if (auto const map = cliConfig_->coll(name))                \
         coll##Is(map);                                           \
      else                                                        \
         coll##Del(name);                                         \
   }
// Runs with cliConfig_ set, as the input is looked up here directly. A map still present gets its
// nested machine, a map that is gone loses it, and this happens even while copying() keeps the
// output untouched.
QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_DEFINE_CHANGED)
#undef QOS_CLI_SYNC_DEFINE_CHANGED

#define QOS_CLI_SYNC_EACH_MIRROR(call)                       \
   [&] {                                                     \
      auto each = [&](auto& mirror) { mirror.call; };        \
      QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_EACH_MIRROR_ITEM) \
   }()
#define QOS_CLI_SYNC_EACH_MIRROR_ITEM(Kind, coll, ...) each(coll##_);

void Sm::onNotificationActive(bool active) {
   // The mirrors are of different types, so the macro passes each to a generic lambda that makes
   // the same call on it.
   QOS_CLI_SYNC_EACH_MIRROR(notificationActiveIs(active));
}
void Sm::onZombie(bool zombie) {
   // Here zombie is the parameter, which hides the member function of that name, so the mirrors
   // get the new state as it was passed in.
   QOS_CLI_SYNC_EACH_MIRROR(zombieIs(zombie));
}
#undef QOS_CLI_SYNC_EACH_MIRROR_ITEM
#undef QOS_CLI_SYNC_EACH_MIRROR

// No nested machine reaches the owner any more; the collections go last
// member first.
void Sm::namedMapsDelAll() {
// A separate pass over all the mirrors, finished before the first delAll, so that deleting one
// family's machines cannot call into this owner through another's.
#define QOS_CLI_SYNC_OWNER_CLEAR(Kind, coll, ...) coll##_.ownerClear();
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_OWNER_CLEAR)
#undef QOS_CLI_SYNC_OWNER_CLEAR
   dscpToDscpNamedMap_.delAll();
   // Written out by hand because the table runs the other way: this is the reverse of the order in
   // CliNamedMapFamilies.h. A family added to the table needs its own line here too.
   dscpToTcNamedMap_.delAll();
   tcToCosNamedMap_.delAll();
   expToTcProfile_.delAll();
   cosToTcProfile_.delAll();
   tcDpToExpNamedMap_.delAll();
   dscpRewriteMap_.delAll();
}

}  // namespace Qos::Agent
