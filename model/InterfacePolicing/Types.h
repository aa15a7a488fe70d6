#pragma once
// Every value type of interface policing.
#include "InterfacePolicing/Enums.h"
#include "InterfacePolicing/Names.h"
#include "InterfacePolicing/Numbers.h"
