#pragma once
// The feature toggle "jvdPriorityGroupPolicer" of "Qos.json", on unless the
// file says otherwise, read once per process and cached for every user:
// priority-group instances are requested and applied, and profiles carry
// their maximum rates, only while it is on.

namespace Qos::Agent {

bool togglejvdPriorityGroupPolicerEnabled();

}  // namespace Qos::Agent
