#pragma once
// The per-interface selections of Qos::IntfConfig attributes, in the order
// an input's interface reactor runs them: X(attribute, routine, trace,
// level), where trace and level give the entry line of the per-input
// machine's forwarder (InputTrace).
#define QOS_INPUT_INTF_SELECTIONS(X)                                             \
   X(schedulerCompensation, doFindBestSchedulerCompensation, nameOnly, 8)        \
   X(fabricPfcDlb, doFindBestFabricPfcDlb, colon, 6)                             \
   X(defaultCos, doFindBestDefaultCos, colon, 6)                                 \
   X(defaultDscp, doFindBestDefaultDscp, colon, 6)                               \
   X(trustMode, doFindBestTrustMode, colon, 6)                                   \
   X(shapeRate, doFindBestShapeRate, colon, 6)                                   \
   X(guaranteedBw, doFindBestGuaranteedBw, colon, 6)                             \
   X(dscpRewriteMapName, doFindBestDscpRewriteMap, colon, 6)                     \
   X(tcDpToExpMapName, doFindBestTcDpToExpNamedMap, colon, 6)                    \
   X(dscpPreserveIpMplsEncapMode, doFindBestDscpPreserveMode, paren, 6)          \
   X(cosToTcProfileName, doFindBestCosToTcProfile, paren, 8)                     \
   X(expToTcProfileName, doFindBestExpToTcProfile, paren, 8)                     \
   X(dscpToTcMapName, doFindBestDscpToTcNamedMap, paren, 8)                      \
   X(dscpToDscpRewriteMapName, doFindBestDscpToDscpNamedMap, paren, 8)           \
   X(tcToCosMapName, doFindBestTcToCosNamedMap, paren, 8)                        \
   X(cpuTcToCosMapName, doFindBestCpuTcToCosNamedMap, paren, 8)                  \
   X(policerPktSizeAdjProfileName, handlePolicerPktSizeAdjProfileName, paren, 6) \
   X(schedulerGroupName, doFindBestSchedulerGroupName, colon, 6)

// The attributes of a PFC port configuration an input's interface reactor
// follows, each with a hook of that reactor: X(attribute).
#define QOS_INPUT_PFC_PORT_HOOKS(X) \
   X(enabled)                       \
   X(priorities)                    \
   X(watchdogEnabled)               \
   X(watchdogPortAction)            \
   X(portTimerConfig)
