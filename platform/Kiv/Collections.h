#pragma once
// Collection building blocks of the generated entity classes, one header
// each, so that a generated header includes only the kinds it uses.
#include "platform/Kiv/HashedColl.h"
#include "platform/Kiv/OrderedColl.h"
#include "platform/Kiv/SetColl.h"
#include "platform/Kiv/Table.h"
