/*
 * Converts a tx-queue key to and from its "id:type" text, which also serves as its trace text.
 * Writing gives both numbers, while reading also takes an id alone.
 */
#include "model/Qos/TxQueue.h"
#include "model/Qos/TxQueueJson.h"

#include <ostream>
#include <string>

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

// Every queue status is named by this text: built without a format parse.
std::string kivKeyToText(TxQueue const& k) {
   std::string text = std::to_string(unsigned{k.id.value()});
   text += ':';
   text += std::to_string(static_cast<unsigned>(k.type));
   return text;
}

void kivKeyFromText(std::string const& text, TxQueue& k) {
   std::string_view rest = text;
   TxQueue r;
   // Without a colon the type keeps its unicast default: "3" reads as queue 3, unicast, the same
   // key as "3:0".
   if (rest.find(':') == std::string_view::npos) {
      r.id = Kiv::keyFromText<TxQueueId>(text);
   } else {
      r.id = Kiv::keyFromText<TxQueueId>(keyTextField(rest, typeName, text));
      r.type = Kiv::keyFromText<QueueType>(std::string(rest));
   }
   // Copied last, so a field that fails to parse leaves k untouched.
   k = r;
}

}  // namespace Qos
