#pragma once
// Marks the factory functions the platform finds in the plug-in by symbol.
#define QOS_EXPORT __attribute__((visibility("default")))
