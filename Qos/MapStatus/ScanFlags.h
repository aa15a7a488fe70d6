#pragma once
// The two flag entities of the map status program: which input-stream scans
// are complete (InputSmScanState) and which outputs are ready (OutputState).
// A flag publishes a change, with its id, only when its value changes.
#include <array>
#include <cstddef>

#include "Qos/MapStatus/MapKinds.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/Types.h"

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

// Flags with the ids FirstId, FirstId + 1, ...
template <Pelko::FieldId FirstId, std::size_t N>
class FlagNode : public Pelko::Node {
public:
   Pelko::Publisher const& publisher() const { return publisher_; }

protected:
   bool flag(Pelko::FieldId id) const { return flags_[id - FirstId]; }
   // Stores the value; false when it held it already.
   bool store(Pelko::FieldId id, bool v) {
      if (flags_[id - FirstId] == v) return false;
      flags_[id - FirstId] = v;
      return true;
   }
   void publish(Pelko::FieldId id) const {
      if (publisher_.empty()) return;
      Pelko::Ptr<Pelko::Node const> anchor(references() ? this : nullptr);
      publisher_.publish(id, nullptr, &flags_[id - FirstId]);
   }
   // Stores and, on a change, publishes.
   void flagIs(Pelko::FieldId id, bool v) {
      if (store(id, v)) publish(id);
   }

private:
   std::array<bool, N> flags_{};
   Pelko::Publisher publisher_;
};

class InputSmScanState : public FlagNode<131, 4> {
public:
   struct Attr {
      static constexpr Pelko::FieldId handleIdle = 130;
      static constexpr Pelko::FieldId expStreamScan = 131;
      static constexpr Pelko::FieldId dscpStreamScan = 132;
      static constexpr Pelko::FieldId cosStreamScan = 133;
      static constexpr Pelko::FieldId idle = 134;
   };
   static constexpr Pelko::FieldId streamScanAttr(MapStatus::Stream s) {
      switch (s) {
         case MapStatus::Stream::cos:
            return Attr::cosStreamScan;
         case MapStatus::Stream::dscp:
            return Attr::dscpStreamScan;
         default:
            return Attr::expStreamScan;
      }
   }

   static Pelko::Ptr<InputSmScanState> InputSmScanStateIs();

   // A stream scan flag's change calls the hook of its name, as the
   // generated entities do: onExpStreamScan(), onDscpStreamScan(),
   // onCosStreamScan().
   template <class H>
   static void kivDispatch(H& h, Pelko::FieldId attr, void const*) {
      switch (attr) {
         case Attr::expStreamScan:
            if constexpr (requires { h.onExpStreamScan(); }) h.onExpStreamScan();
            return;
         case Attr::dscpStreamScan:
            if constexpr (requires { h.onDscpStreamScan(); }) h.onDscpStreamScan();
            return;
         case Attr::cosStreamScan:
            if constexpr (requires { h.onCosStreamScan(); }) h.onCosStreamScan();
            return;
         default:
            return;
      }
   }

   // Whether the stream's scan is complete.
   bool streamScan(MapStatus::Stream s) const { return flag(streamScanAttr(s)); }
   void streamScanIs(MapStatus::Stream s, bool v) { flagIs(streamScanAttr(s), v); }
   bool allStreamScans() const {
      return flag(Attr::expStreamScan) && flag(Attr::dscpStreamScan) && flag(Attr::cosStreamScan);
   }

   bool expStreamScan() const { return flag(Attr::expStreamScan); }
   void expStreamScanIs(bool v) { flagIs(Attr::expStreamScan, v); }
   bool dscpStreamScan() const { return flag(Attr::dscpStreamScan); }
   void dscpStreamScanIs(bool v) { flagIs(Attr::dscpStreamScan, v); }
   bool cosStreamScan() const { return flag(Attr::cosStreamScan); }
   void cosStreamScanIs(bool v) { flagIs(Attr::cosStreamScan, v); }
   // Set once the first pass is over: the second pass runs on its own.
   bool idle() const { return flag(Attr::idle); }
   void idleIs(bool v) { flagIs(Attr::idle, v); }
   void handleIdle() { idleIs(true); }
};

class OutputState : public FlagNode<130, 4> {
public:
   struct Attr {
      static constexpr Pelko::FieldId expToTcMapConfigQosMapToIdIdOutputReady = 130;
      static constexpr Pelko::FieldId dscpToTcMapConfigQosMapToIdIdOutputReady = 131;
      static constexpr Pelko::FieldId cosToTcMapConfigQosMapToIdIdOutputReady = 132;
      static constexpr Pelko::FieldId ready = 133;
      static constexpr Pelko::FieldId handleReady = 134;
   };
   static constexpr Pelko::FieldId outputReadyAttr(MapStatus::Stream s) {
      switch (s) {
         case MapStatus::Stream::cos:
            return Attr::cosToTcMapConfigQosMapToIdIdOutputReady;
         case MapStatus::Stream::dscp:
            return Attr::dscpToTcMapConfigQosMapToIdIdOutputReady;
         default:
            return Attr::expToTcMapConfigQosMapToIdIdOutputReady;
      }
   }

   static Pelko::Ptr<OutputState> OutputStateIs();

   bool outputReady(MapStatus::Stream s) const { return flag(outputReadyAttr(s)); }
   // On a change: stores, brings `ready` up to date, then publishes its own
   // change, so that `ready` is published before the flag that completed it.
   void outputReadyIs(MapStatus::Stream s, bool v);

   bool expToTcMapConfigQosMapToIdIdOutputReady() const {
      return outputReady(MapStatus::Stream::exp);
   }
   void expToTcMapConfigQosMapToIdIdOutputReadyIs(bool v) {
      outputReadyIs(MapStatus::Stream::exp, v);
   }
   bool dscpToTcMapConfigQosMapToIdIdOutputReady() const {
      return outputReady(MapStatus::Stream::dscp);
   }
   void dscpToTcMapConfigQosMapToIdIdOutputReadyIs(bool v) {
      outputReadyIs(MapStatus::Stream::dscp, v);
   }
   bool cosToTcMapConfigQosMapToIdIdOutputReady() const {
      return outputReady(MapStatus::Stream::cos);
   }
   void cosToTcMapConfigQosMapToIdIdOutputReadyIs(bool v) {
      outputReadyIs(MapStatus::Stream::cos, v);
   }

   // All three outputs are ready.
   bool ready() const { return flag(Attr::ready); }
   void handleReady();
};

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
