#pragma once
// Every value type of interface policing.
#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/InterfacePolicing/Numbers.h"
