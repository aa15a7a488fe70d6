// The streams and the merge of the map status program: one event of one
// interface moves its name between the map entries of its kind's output.
#include "Qos/MapStatus/QosMapStatusSm.h"
#include "Qos/MapStatus/TracePrint.h"
#include "platform/Zun/Trace.h"

namespace Qos::Agent {

namespace {

using MapStatus::printed;
using MapStatus::traceUnit;

template <class Name>
Kiv::Optional<Pelko::String> plain(Kiv::Optional<Name> const& name) {
   if (!name) return std::nullopt;
   return name->value();
}

// Takes the name out of the map's entry, and the entry out of the output
// once it holds no name.
void removeName(QosLib::QosMapAssociationConfig& output, QosLib::QosMap const& map,
                QosLib::QosMapToId& entry, Pelko::String const& name) {
   entry.idDel(name);
   if (entry.idSize() == 0) output.qosMapToIdDel(map);
}

}  // namespace

void QosMapStatusSm::eventToCosStream(Plexa::IntfId intfId,
                                      Kiv::Optional<Qos::CosToTcProfileName> const& name) {
   streamEvent<MapStatus::CosKind>(intfId, plain(name));
}

void QosMapStatusSm::eventToDscpStream(Plexa::IntfId intfId,
                                       Kiv::Optional<Qos::DscpToTcMapName> const& name) {
   streamEvent<MapStatus::DscpKind>(intfId, plain(name));
}

void QosMapStatusSm::eventToExpStream(Plexa::IntfId intfId,
                                      Kiv::Optional<Qos::ExpToTcProfileName> const& name) {
   streamEvent<MapStatus::ExpKind>(intfId, plain(name));
}

template <class Kind>
void QosMapStatusSm::streamEvent(Plexa::IntfId const& intfId,
                                 Kiv::Optional<Pelko::String> const& name) {
   if (!initialScanDone_) return;
   ZUN_TRACE(traceHandler(), 7, traceUnit, Kind::eventFunction, Kind::streamTrace,
             intfId.stringValue(), printed(name));
   Pelko::String const mapName = name ? *name : Pelko::String(Kind::defaultName);
   Kiv::Optional<Pelko::String>& cached = caches_[intfId][MapStatus::indexOf(Kind::stream)];
   Kiv::Optional<Pelko::String> const prevMapName = std::move(cached);
   ZUN_TRACE(traceHandler(), 6, traceUnit, Kind::eventFunction,
             "Got value {} with key {} from cache", printed(prevMapName), intfId.stringValue());
   ZUN_TRACE(traceHandler(), 6, traceUnit, Kind::eventFunction,
             "Inserting value {} with key {} into cache", mapName, intfId.stringValue());
   cached = mapName;
   eventToZun_pipeline0(intfId, mapName, prevMapName, Kind::mapType, Kind::defaultName);
}

void QosMapStatusSm::eventToZun_pipeline0(Plexa::IntfId intfId, Pelko::String const& mapName,
                                          Kiv::Optional<Pelko::String> const& prevMapName,
                                          QosLib::QosMapType mapType,
                                          Pelko::String const& defaultMapName) {
   if (!initialScanDone_) return;
   ZUN_TRACE(traceHandler(), 7, traceUnit, "eventToZun_pipeline0",
             "Line 46: merge( cosStream, dscpStream, expStream ): intfId={} mapName={} "
             "prevMapName={} mapType={} defaultMapName={}",
             intfId.stringValue(), mapName, printed(prevMapName), printed(mapType), defaultMapName);
   QosLib::QosMap const qosMap(mapName, mapType);
   QosLib::QosMap const prevQosMap =
       prevMapName ? QosLib::QosMap(*prevMapName, mapType) : QosLib::QosMap();
   Pelko::String const& name = intfId.stringValue();
   bool const toDefault = mapName == defaultMapName;
   switch (mapType) {
      case QosLib::QosMapType::cosToTc:
         merge(cos_, qosMap, prevQosMap, name, toDefault);
         break;
      case QosLib::QosMapType::dscpToTc:
         merge(dscp_, qosMap, prevQosMap, name, toDefault);
         break;
      default:
         merge(exp_, qosMap, prevQosMap, name, toDefault);
         break;
   }
}

// The previous map first: the name leaves it (or, when the map did not
// change, is put there again); then the new map, which lists the name
// unless it is the kind's default.
template <class Kind>
void QosMapStatusSm::merge(Output<Kind>& out, QosLib::QosMap const& qosMap,
                           QosLib::QosMap const& prevQosMap, Pelko::String const& name,
                           bool toDefault) {
   using Key = MapStatus::OutputKey<Kind>;
   auto* const entity = out.entity.ptr();
   // The merge writes no entry of the default QosMap (map type none), so
   // an interface's first event, which comes from it, leaves nothing there
   // for the deletion scan to keep.
   if (out.reconciling && prevQosMap.type != QosLib::QosMapType::none)
      out.seen.insert(Key(prevQosMap, name));
   if (entity) {
      if (qosMap.isEq(prevQosMap)) {
         auto const entry = entity->qosMapToIdIs(prevQosMap);
         ZUN_TRACE(traceHandler(), 7, traceUnit, "eventToZun_pipeline0", Kind::insertPrevTrace,
                   printed(prevQosMap), name);
         entry->idIs(name);
      } else if (auto const entry = entity->qosMapToId(prevQosMap)) {
         ZUN_TRACE(traceHandler(), 7, traceUnit, "eventToZun_pipeline0", Kind::deletePrevTrace,
                   printed(prevQosMap), name);
         removeName(*entity, prevQosMap, *entry, name);
      }
   }
   if (out.reconciling) out.seen.insert(Key(qosMap, name));
   if (!entity) return;
   if (!toDefault) {
      auto const entry = entity->qosMapToIdIs(qosMap);
      ZUN_TRACE(traceHandler(), 7, traceUnit, "eventToZun_pipeline0", Kind::insertNewTrace,
                printed(qosMap), name);
      entry->idIs(name);
   } else if (auto const entry = entity->qosMapToId(qosMap)) {
      ZUN_TRACE(traceHandler(), 7, traceUnit, "eventToZun_pipeline0", Kind::deleteNewTrace,
                printed(qosMap), name);
      removeName(*entity, qosMap, *entry, name);
   }
}

}  // namespace Qos::Agent
