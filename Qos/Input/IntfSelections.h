#pragma once
// The per-interface selections of Qos::IntfConfig attributes, in the order
// an input's interface reactor runs them: X(attribute, Hook, routine,
// trace, level), where Hook is the attribute's name as its generated hook
// spells it (onHook(), checked with HookSpelling.h), and trace and level
// give the entry line of the per-input machine's forwarder (InputTrace).
#define QOS_INPUT_INTF_SELECTIONS(X)                                                              \
   X(schedulerCompensation, SchedulerCompensation, doFindBestSchedulerCompensation, nameOnly, 8)  \
   X(fabricPfcDlb, FabricPfcDlb, doFindBestFabricPfcDlb, colon, 6)                                \
   X(defaultCos, DefaultCos, doFindBestDefaultCos, colon, 6)                                      \
   X(defaultDscp, DefaultDscp, doFindBestDefaultDscp, colon, 6)                                   \
   X(trustMode, TrustMode, doFindBestTrustMode, colon, 6)                                         \
   X(shapeRate, ShapeRate, doFindBestShapeRate, colon, 6)                                         \
   X(guaranteedBw, GuaranteedBw, doFindBestGuaranteedBw, colon, 6)                                \
   X(dscpRewriteMapName, DscpRewriteMapName, doFindBestDscpRewriteMap, colon, 6)                  \
   X(tcDpToExpMapName, TcDpToExpMapName, doFindBestTcDpToExpNamedMap, colon, 6)                   \
   X(dscpPreserveIpMplsEncapMode, DscpPreserveIpMplsEncapMode, doFindBestDscpPreserveMode, paren, \
     6)                                                                                           \
   X(cosToTcProfileName, CosToTcProfileName, doFindBestCosToTcProfile, paren, 8)                  \
   X(expToTcProfileName, ExpToTcProfileName, doFindBestExpToTcProfile, paren, 8)                  \
   X(dscpToTcMapName, DscpToTcMapName, doFindBestDscpToTcNamedMap, paren, 8)                      \
   X(dscpToDscpRewriteMapName, DscpToDscpRewriteMapName, doFindBestDscpToDscpNamedMap, paren, 8)  \
   X(tcToCosMapName, TcToCosMapName, doFindBestTcToCosNamedMap, paren, 8)                         \
   X(cpuTcToCosMapName, CpuTcToCosMapName, doFindBestCpuTcToCosNamedMap, paren, 8)                \
   X(policerPktSizeAdjProfileName, PolicerPktSizeAdjProfileName,                                  \
     handlePolicerPktSizeAdjProfileName, paren, 6)                                                \
   X(schedulerGroupName, SchedulerGroupName, doFindBestSchedulerGroupName, colon, 6)
