#pragma once
// A test of the counter poller: its world (CounterWorld.h), the poller not
// yet made.
#include <gtest/gtest.h>

#include "tests/Qos/Counters/CounterWorld.h"

namespace QosTest {

class CounterTest : public testing::Test, public CounterWorld {};

}  // namespace QosTest
