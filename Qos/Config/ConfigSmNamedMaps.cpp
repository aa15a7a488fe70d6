// The named maps and profiles of the configuration: the nested machine that
// follows each configured map, the per-name mirror into the status and the
// reconciliation of the whole status collection at start-up.
#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// The second half of the attribute that each generated coll##Is hands to nonNullArg, beside the
// collection's own name. Inside a nested machine's methods the same word means the member owner()
// instead.
constexpr char owner[] = "Qos::Agent::ConfigSm";

// Every slot of a table indexed by Key when the kind copies its whole table
// at start-up; nothing for the other kinds.
template <bool Slots, class Key, class Fn>
void eachReplayedSlot(Fn&& fn) {
   // The test is made at compile time, so a kind with Slots false may have a Key without a slots
   // member. With Key::slots equal to 8, fn runs for Key(0) up to Key(7), whether or not a slot
   // was ever set.
   if constexpr (Slots)
      for (std::size_t i = 0; i < Key::slots; ++i) fn(Key(i));
}

}  // namespace

// One expansion writes a kind's nested-machine reaction and its collection methods. An element
// change in a followed map enters at onAttribute, which lets through only the elems attribute and
// only while the machine is no zombie and has an owner, then calls change on that owner with the
// map's name and the key. coll##Del takes the followed map before it deletes, because the plain
// pointer sm may not outlive the removal. handle##Kind(name) makes the status entry first and then
// has copy##Kind fill it; copy##Kind and change are called here but not generated.
#define QOS_CONFIG_SM_NAMED_MAP(Kind, coll, Entity, Name, elems, Key, change, nameOf, slots,       \
                                onName, onAll)                                                     \
   void ConfigSm::NestedSm_##Kind::onAttribute(Pelko::FieldId attr, void const* key) {             \
      if (attr != Entity::Attr::elems || zombie() || !owner()) return;                             \
      auto const map = followed();                                                                 \
      Name const name = map ? map->nameOf() : Name("");                                            \
      runGuarded(owner(), [&](ConfigSm& sm) { sm.change(name, keyOf<Key>(key)); });                \
   }                                                                                               \
                                                                                                   \
   Pelko::Ptr<ConfigSm::NestedSm_##Kind> ConfigSm::coll##Is(Pelko::Ptr<Entity const> const& map) { \
      nonNullArg(map, {#coll, owner});                                                             \
      return coll##_.is(map->nameOf(), map, zombie(),                                              \
                        [&] { return Pelko::make<NestedSm_##Kind>(map, this); });                  \
   }                                                                                               \
                                                                                                   \
   Pelko::Ptr<Entity const> ConfigSm::coll##Del(Name const& name) {                                \
      NestedSm_##Kind const* const sm = coll##_.find(name);                                        \
      if (!sm) return nullptr;                                                                     \
      Pelko::Ptr<Entity const> followed = sm->followed();                                          \
      coll##_.del(name);                                                                           \
      return followed;                                                                             \
   }                                                                                               \
                                                                                                   \
   void ConfigSm::handle##Kind(Name const& name) {                                                 \
      TRACE_AT(tracer(), 8, "ConfigSm::handle" #Kind onName, name);                                \
      if (!in_.config || !in_.status) return;                                                      \
      auto const configured = in_.config->coll(name);                                              \
      if (!configured) {                                                                           \
         in_.status->coll##Del(name);                                                              \
         return;                                                                                   \
      }                                                                                            \
      in_.status->coll##Is(name);                                                                  \
      copy##Kind(name, *configured);                                                               \
   }                                                                                               \
                                                                                                   \
   void ConfigSm::handle##Kind() {                                                                 \
      TRACE_AT(tracer(), 8, "ConfigSm::handle" #Kind onAll);                                       \
      if (!in_.config || !in_.status) return;                                                      \
      in_.status->coll##ForEach([&](Name const& name, auto const&) {                               \
         if (!in_.config->coll(name)) in_.status->coll##Del(name);                                 \
      });                                                                                          \
      in_.config->coll##ForEach([&](Name const& name, auto const&) {                               \
         handle##Kind(name);                                                                       \
         eachReplayedSlot<slots, Key>([&](Key key) { change(name, key); });                        \
      });                                                                                          \
   }
// In the handle##Kind without arguments, stale names go first: with a and b configured and b and c
// in the status, c is deleted, then a and b are mirrored. Slots are copied after
// handle##Kind(name), so change finds the status entry already made.
QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_NAMED_MAP)
#undef QOS_CONFIG_SM_NAMED_MAP

void ConfigSm::namedMapSmsMake() {
   // Without a configuration there are no maps to follow, so no nested machine is made.
   if (!in_.config) return;
#define QOS_CONFIG_SM_MAKE(Kind, coll, Entity, Name, ...) \
   in_.config->coll##ForEach([&](Name const&, auto const& map) { coll##Is(map); });
   // This makes machines only and writes nothing to the status; namedMapsReplay does that.
   QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_MAKE)
#undef QOS_CONFIG_SM_MAKE
}

// Kinds are reconciled one after another in list order. No pointer is tested here because each
// handle##Kind tests the configuration and the status itself.
void ConfigSm::namedMapsReplay() {
#define QOS_CONFIG_SM_REPLAY(Kind, ...) handle##Kind();
   QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_REPLAY)
#undef QOS_CONFIG_SM_REPLAY
}

// The status map is written before its nested machine follows a new map,
// and deleted before the machine of a removed one goes; a zombie still
// makes and removes the nested machines.
bool ConfigSm::onNamedMap(Pelko::FieldId attr, void const* key) {
// The map is looked up afresh instead of being told what happened, so one path serves an added,
// replaced or removed entry. For a removed name the lookup gives null, and coll##Del follows the
// status deletion. The result is true even when a zombie wrote no status, since it only says that
// the attribute belongs to a named map.
#define QOS_CONFIG_SM_ROUTE(Kind, coll, Entity, Name, ...) \
   if (attr == Qos::Config::Attr::coll) {                  \
      Name const name = keyOf<Name>(key);                  \
      if (!zombie()) handle##Kind(name);                   \
      if (in_.config) {                                    \
         if (auto const map = in_.config->coll(name))      \
            coll##Is(map);                                 \
         else                                              \
            coll##Del(name);                               \
      }                                                    \
      return true;                                         \
   }
   // The rows become a chain of tests that returns at the first match; an attribute of no row
   // falls through to false with nothing done.
   QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_ROUTE)
#undef QOS_CONFIG_SM_ROUTE
   return false;
}

// The collections differ in type, hence the generic lambda. The call is pasted as text and its
// argument is evaluated once per row, so it should have no side effects.
#define QOS_CONFIG_SM_EACH_COLL(call)                        \
   [&] {                                                     \
      auto each = [&](auto& coll) { coll.call; };            \
      QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_EACH_COLL_ITEM) \
   }()
#define QOS_CONFIG_SM_EACH_COLL_ITEM(Kind, coll, ...) each(coll##_);

void ConfigSm::namedMapSmsNotificationActiveIs(bool active) {
   QOS_CONFIG_SM_EACH_COLL(notificationActiveIs(active));
}
// While a nested machine is marked, its onAttribute drops element changes and keeps no record of
// them for later.
void ConfigSm::namedMapSmsZombieIs(bool zombie) {
   QOS_CONFIG_SM_EACH_COLL(zombieIs(zombie));
}
// Nested machines are made with a plain pointer to this one. Once it is cleared, the owner() test
// in onAttribute stops a late element change from calling back.
void ConfigSm::namedMapSmsOwnerClear() {
   QOS_CONFIG_SM_EACH_COLL(ownerClear());
}
#undef QOS_CONFIG_SM_EACH_COLL_ITEM
#undef QOS_CONFIG_SM_EACH_COLL

}  // namespace Qos::Agent
