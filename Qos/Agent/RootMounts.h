#pragma once
// What mount completion finds by path for the root and the agent: one row per
// path, typed by the field it fills, so that the entity found is of the type
// the field holds. Paths are written as the mount table writes them ("@" the
// agent's root path, "#" its cell).
#include <span>
#include <string>

#include "Qos/Agent/Root.h"

namespace Acl::Input {
class Config;
}
namespace Qos {
class GlobalConfig;
}

namespace Qos::Agent {

// The root's entities that are set after it is made.
struct RootLaterInputs {
#define QOS_ROOT_FIELD(name, holder) holder name{};
   QOS_ROOT_ATTRIBUTES(QOS_ROOT_NONE, QOS_ROOT_FIELD)
#undef QOS_ROOT_FIELD
};

// Everything found by path: the root's inputs, those set later, and what the
// agent reads itself.
struct RootMounts : RootInputs, RootLaterInputs {
   Pelko::Ptr<Qos::GlobalConfig const> globalConfig;
   Pelko::Ptr<Kiv::Dir const> aclInputConfig;
   Pelko::Ptr<Acl::Input::Config const> aclCliConfig;
};

struct RootMountRow {
   char const* path;
   // Sets the row's field to the entity at `path` when it is of the field's
   // type, else to null.
   void (*find)(Vantor::EntityManager const& em, std::string const& path, RootMounts& out);
};

std::span<RootMountRow const> rootMountTable();

}  // namespace Qos::Agent
