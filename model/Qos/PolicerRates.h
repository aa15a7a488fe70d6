#pragma once
// The rates, bursts and their units of a policer profile, copied field by
// field in one order wherever a profile is copied (the policing input sync,
// the applied policing status); the maximum rates belong to priority-group
// policing, so the caller says whether they go along.
namespace Qos {

class PolicerConfig;

void copyPolicerRates(PolicerConfig const& from, PolicerConfig& to, bool withMaxima);

}  // namespace Qos
