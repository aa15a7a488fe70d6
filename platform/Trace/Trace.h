#pragma once
// Text tracing: facilities, sinks, level text, and the TRACE_AT macro, which
// skips even the evaluation of the arguments when the level is off.
#include "platform/Trace/Facility.h"
#include "platform/Trace/LevelText.h"
#include "platform/Trace/Sink.h"

#define TRACE_AT(facility, level, ...)                                                             \
   do {                                                                                            \
      ::Trace::Facility& trace_facility_ = (facility);                                             \
      int const trace_level_ = (level);                                                            \
      if (trace_facility_.enabled(trace_level_)) trace_facility_.trace(trace_level_, __VA_ARGS__); \
   } while (0)
