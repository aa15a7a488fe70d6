/*
 * Collects mode letters without repeats: "rw" followed by "rc" gives "rwc".
 */
#include "platform/Vantor/Mount.h"

namespace Vantor {

void Mount::handleFlags(std::string_view mode) {
   for (char letter : mode)
      if (!flag(letter)) flags_ += letter;
}

}  // namespace Vantor
