/*
 * Supplies compile-time descriptions that let one template body serve the cos, dscp and exp paths.
 * Code that holds a Stream value at run time goes through withKind, which picks the matching
 * traits type and passes an empty object of it to a generic callable; code that must visit the
 * outputs in turn goes through forEachOutputKind. The callable recovers the traits from its
 * argument's type and reads static members, so no state is held here. The enum's numbers double as
 * array indexes, which ties them to streamCount.
 */
#pragma once
// The three kinds of traffic-class maps whose users the map status program
// lists: what each kind reads of an interface status, the default map that
// is listed nowhere, the output it writes and the names and texts of its
// stream, output and tasks. Everything the program does per kind is written
// once over these traits.
#include <utility>

#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Types.h"
#include "platform/QosLib/Types.h"

namespace Qos::Agent::MapStatus {

// Streams in the order of the input machines' digits.
enum class Stream : unsigned { cos = 0, dscp = 1, exp = 2 };
// Sizes the per-stream arrays, such as states_ in IntfStatusSm1 and CachedNames in the root. It
// must stay one above the highest Stream value, because indexOf results are used as subscripts
// unchecked: exp gives 2, the last slot of 3.
inline constexpr unsigned streamCount = 3;

// Listed in index order, so streams[indexOf(s)] == s. This is the reverse of the order in
// forEachOutputKind.
inline constexpr Stream streams[] = {Stream::cos, Stream::dscp, Stream::exp};

// A scoped enum does not convert to a number by itself, so subscripts go through here.
// Stream::dscp gives 1: slot 1 of an interface's cached names, and the digit in
// handleDscpToTcMapName1.
constexpr unsigned indexOf(Stream s) {
   return static_cast<unsigned>(s);
}

// An empty tag type: callers receive an object of it and write decltype(kind) to get back to the
// traits. As a template argument it also makes OutputKey<CosKind> a type of its own, so a cos key
// cannot be put into another output's seen set by mistake.
struct CosKind {
   // Read at compile time by QosMapStatusSm::output to select cos_, so it must agree with the case
   // that withKind uses for this type.
   static constexpr Stream stream = Stream::cos;
   using Name = Qos::CosToTcProfileName;
   // Identifies the same attribute that nameOf reads; change the two together.
   static constexpr Pelko::FieldId statusAttr = Qos::IntfStatus::Attr::cosToTcProfileName;
   // Returns a reference, so a caller that needs the name beyond the status object's life must
   // copy it.
   static Name const& nameOf(Qos::IntfStatus const& s) { return s.cosToTcProfileName(); }
   static constexpr QosLib::QosMapType mapType = QosLib::QosMapType::cosToTc;
   // Belongs to the kind because the defaults differ: cos and exp use global-profile, dscp uses
   // default-map. A comparison with the default must therefore take its text from the same traits
   // as the name.
   static constexpr char const defaultName[] = "global-profile";

   // OutputKey writes this in front of its text form and expects it again when reading. Changing
   // it means that text written earlier no longer matches.
   static constexpr char const keyTypeName[] =
       "Qos::Agent::QosMapStatusSm::CosToTcMapConfigQosMapToIdIdOutputKeyType";
   static constexpr char const outputTaskName[] =
       "QosMapStatusSm-cosToTcMapConfigQosMapToIdIdOutputTask";
   // The final digit equals indexOf(stream), as in the scan and handler names below.
   static constexpr char const scanTaskName[] =
       "Qos::Agent::QosMapStatusSm-QosStatusSm0InputScanTask0";

   // Plain text naming a method; the compiler does not compare it with the real one, so renaming
   // the method means editing this as well. The same holds for the function names that follow.
   static constexpr char const eventFunction[] = "eventToCosStream";
   static constexpr char const readyFunction[] =
       "handleCosToTcMapConfigQosMapToIdIdOutputInputReady";
   static constexpr char const handlerFunction[] = "handleCosToTcProfileName0";
   static constexpr char const childScanFunction[] = "IntfStatusSm1::doInputScan0";
   static constexpr char const scanFunction[] = "QosStatusSm0::doInputScan0";

   // Takes two values, the interface id first and the map name second; arguments in the other
   // order would still format, but under the wrong labels.
   static constexpr char const streamTrace[] =
       "cosStream = from( qosStatus.intfStatus[].cosToTcProfileName ): intfId={} "
       "cosToTcProfileName={}";
   static constexpr char const scanFalseTrace[] = " cosStream scan is false";
   // Takes one value: handleInitialized passes whether the output held entries at start-up.
   static constexpr char const reconcilingTrace[] =
       "Reconciling cosToTcMapConfigQosMapToIdIdOutput: {:}";
   static constexpr char const scansCompleteTrace[] =
       "Input scans for cosToTcMapConfigQosMapToIdIdOutput complete";
   // The Prev texts speak of the entry an interface leaves and the New texts of the entry it
   // joins. Each has two placeholders, k1 and k2.
   static constexpr char const insertPrevTrace[] =
       "into( cosToTcMapConfig.qosMapToId[ prevQosMap ].id[ intfId.stringValue ] ): inserting "
       "k1={}, k2={}";
   static constexpr char const deletePrevTrace[] =
       "into( cosToTcMapConfig.qosMapToId[ prevQosMap ].id[ intfId.stringValue ] ): deleting "
       "k1={}, k2={}";
   static constexpr char const insertNewTrace[] =
       "into( cosToTcMapConfig.qosMapToId[ qosMap ].id[ intfId.stringValue ] ): inserting k1={}, "
       "k2={}";
   static constexpr char const deleteNewTrace[] =
       "into( cosToTcMapConfig.qosMapToId[ qosMap ].id[ intfId.stringValue ] ): deleting k1={}, "
       "k2={}";
};

// Has to offer the same member names as CosKind, since the generic callables are compiled against
// each of the three types; a missing member fails to compile wherever it is used.
struct DscpKind {
   static constexpr Stream stream = Stream::dscp;
   using Name = Qos::DscpToTcMapName;
   static constexpr Pelko::FieldId statusAttr = Qos::IntfStatus::Attr::dscpToTcMapName;
   static Name const& nameOf(Qos::IntfStatus const& s) { return s.dscpToTcMapName(); }
   static constexpr QosLib::QosMapType mapType = QosLib::QosMapType::dscpToTc;
   static constexpr char const defaultName[] = "default-map";

   static constexpr char const keyTypeName[] =
       "Qos::Agent::QosMapStatusSm::DscpToTcMapConfigQosMapToIdIdOutputKeyType";
   static constexpr char const outputTaskName[] =
       "QosMapStatusSm-dscpToTcMapConfigQosMapToIdIdOutputTask";
   static constexpr char const scanTaskName[] =
       "Qos::Agent::QosMapStatusSm-QosStatusSm0InputScanTask1";

   static constexpr char const eventFunction[] = "eventToDscpStream";
   static constexpr char const readyFunction[] =
       "handleDscpToTcMapConfigQosMapToIdIdOutputInputReady";
   static constexpr char const handlerFunction[] = "handleDscpToTcMapName1";
   static constexpr char const childScanFunction[] = "IntfStatusSm1::doInputScan1";
   static constexpr char const scanFunction[] = "QosStatusSm0::doInputScan1";

   static constexpr char const streamTrace[] =
       "dscpStream = from( qosStatus.intfStatus[].dscpToTcMapName ): intfId={} "
       "dscpToTcMapName={}";
   static constexpr char const scanFalseTrace[] = " dscpStream scan is false";
   static constexpr char const reconcilingTrace[] =
       "Reconciling dscpToTcMapConfigQosMapToIdIdOutput: {:}";
   static constexpr char const scansCompleteTrace[] =
       "Input scans for dscpToTcMapConfigQosMapToIdIdOutput complete";
   static constexpr char const insertPrevTrace[] =
       "into( dscpToTcMapConfig.qosMapToId[ prevQosMap ].id[ intfId.stringValue ] ): inserting "
       "k1={}, k2={}";
   static constexpr char const deletePrevTrace[] =
       "into( dscpToTcMapConfig.qosMapToId[ prevQosMap ].id[ intfId.stringValue ] ): deleting "
       "k1={}, k2={}";
   static constexpr char const insertNewTrace[] =
       "into( dscpToTcMapConfig.qosMapToId[ qosMap ].id[ intfId.stringValue ] ): inserting k1={}, "
       "k2={}";
   static constexpr char const deleteNewTrace[] =
       "into( dscpToTcMapConfig.qosMapToId[ qosMap ].id[ intfId.stringValue ] ): deleting k1={}, "
       "k2={}";
};

// Chosen by the fall-through branches, both in withKind and in QosMapStatusSm::output, rather than
// by a test of its own.
struct ExpKind {
   static constexpr Stream stream = Stream::exp;
   using Name = Qos::ExpToTcProfileName;
   static constexpr Pelko::FieldId statusAttr = Qos::IntfStatus::Attr::expToTcProfileName;
   static Name const& nameOf(Qos::IntfStatus const& s) { return s.expToTcProfileName(); }
   static constexpr QosLib::QosMapType mapType = QosLib::QosMapType::expToTc;
   // Same text as CosKind's default, so a map name alone does not tell the kinds apart; mapType
   // does.
   static constexpr char const defaultName[] = "global-profile";

   static constexpr char const keyTypeName[] =
       "Qos::Agent::QosMapStatusSm::ExpToTcMapConfigQosMapToIdIdOutputKeyType";
   static constexpr char const outputTaskName[] =
       "QosMapStatusSm-expToTcMapConfigQosMapToIdIdOutputTask";
   static constexpr char const scanTaskName[] =
       "Qos::Agent::QosMapStatusSm-QosStatusSm0InputScanTask2";

   static constexpr char const eventFunction[] = "eventToExpStream";
   static constexpr char const readyFunction[] =
       "handleExpToTcMapConfigQosMapToIdIdOutputInputReady";
   static constexpr char const handlerFunction[] = "handleExpToTcProfileName2";
   static constexpr char const childScanFunction[] = "IntfStatusSm1::doInputScan2";
   static constexpr char const scanFunction[] = "QosStatusSm0::doInputScan2";

   static constexpr char const streamTrace[] =
       "expStream = from( qosStatus.intfStatus[].expToTcProfileName ): intfId={} "
       "expToTcProfileName={}";
   static constexpr char const scanFalseTrace[] = " expStream scan is false";
   static constexpr char const reconcilingTrace[] =
       "Reconciling expToTcMapConfigQosMapToIdIdOutput: {:}";
   static constexpr char const scansCompleteTrace[] =
       "Input scans for expToTcMapConfigQosMapToIdIdOutput complete";
   static constexpr char const insertPrevTrace[] =
       "into( expToTcMapConfig.qosMapToId[ prevQosMap ].id[ intfId.stringValue ] ): inserting "
       "k1={}, k2={}";
   static constexpr char const deletePrevTrace[] =
       "into( expToTcMapConfig.qosMapToId[ prevQosMap ].id[ intfId.stringValue ] ): deleting "
       "k1={}, k2={}";
   static constexpr char const insertNewTrace[] =
       "into( expToTcMapConfig.qosMapToId[ qosMap ].id[ intfId.stringValue ] ): inserting k1={}, "
       "k2={}";
   static constexpr char const deleteNewTrace[] =
       "into( expToTcMapConfig.qosMapToId[ qosMap ].id[ intfId.stringValue ] ): deleting k1={}, "
       "k2={}";
};

// Calls fn with the traits of the stream's kind.
template <class Fn>
decltype(auto) withKind(Stream s, Fn&& fn) {
   // One branch runs, but all three are compiled, and decltype(auto) requires fn to return the
   // same type for each kind. The default branch takes exp and also any value outside the enum, so
   // a stream added later without its own case would silently be handled as exp.
   switch (s) {
      case Stream::cos:
         return std::forward<Fn>(fn)(CosKind{});
      case Stream::dscp:
         return std::forward<Fn>(fn)(DscpKind{});
      default:
         return std::forward<Fn>(fn)(ExpKind{});
   }
}

// Wherever the three outputs are handled in turn.
template <class Fn>
void forEachOutputKind(Fn&& fn) {
   // fn is called three times and so is not forwarded, as a forwarded temporary could be used up
   // by the first call. The outputs are visited as exp, dscp, cos, matching the order in which the
   // root declares them.
   fn(ExpKind{});
   fn(DscpKind{});
   fn(CosKind{});
}

}  // namespace Qos::Agent::MapStatus
