#include "model/Qos/TxQueue.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {
constexpr char typeName[] = "Qos::TxQueue";
}

std::string toString(TxQueue const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(TxQueue)

void to_json(nlohmann::json& j, TxQueue const& v) {
   j = {{"id", v.id}, {"type", v.type}};
}

void from_json(nlohmann::json const& j, TxQueue& v) {
   TxQueue r;
   JsonFields(j, typeName).field("id", r.id).field("type", r.type).done();
   v = r;
}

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
