#include "model/Qos/TxQueue.h"
#include "model/Qos/TxQueueJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {
constexpr auto const& typeName = TxQueue::typeName;
}

std::string toString(TxQueue const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(TxQueue)

std::string kivKeyToText(TxQueue const& k) {
   return fmt::format("{}:{}", k.id, static_cast<unsigned>(k.type));
}

void kivKeyFromText(std::string const& text, TxQueue& k) {
   std::string_view rest = text;
   TxQueue r;
   if (rest.find(':') == std::string_view::npos) {
      r.id = Kiv::keyFromText<TxQueueId>(text);
   } else {
      r.id = Kiv::keyFromText<TxQueueId>(keyTextField(rest, typeName, text));
      r.type = Kiv::keyFromText<QueueType>(std::string(rest));
   }
   k = r;
}

}  // namespace Qos
