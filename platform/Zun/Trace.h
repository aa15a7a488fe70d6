#pragma once
// Text tracing of generated programs: a line goes to the program's debug
// handler with the program's unit and the tracing function's name, only when
// the handler has the level on. The arguments are not evaluated otherwise.
#include <fmt/format.h>

#include "platform/Pelko/DebugHandler.h"

#define ZUN_TRACE(handler, level, unit, function, ...)                                 \
   do {                                                                                \
      ::Pelko::Platform::DebugHandler const* zun_handler_ = (handler);                 \
      int const zun_level_ = (level);                                                  \
      if (zun_handler_ && zun_handler_->enabled(zun_level_))                           \
         zun_handler_->line(zun_level_, (unit), (function), fmt::format(__VA_ARGS__)); \
   } while (0)
