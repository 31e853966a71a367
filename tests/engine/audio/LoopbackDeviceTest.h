#pragma once
// A test on OpenAL's loopback device, which mixes only when the test asks, so it runs the same with or
// without a sound card. Skips where OpenAL has no loopback device; any OpenAL error fails the test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/backends/OpenALDevice.h"
#include "engine/core/Log.h"

namespace mopo::audio {

class LoopbackDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = OpenALDevice::openLoopback();
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    warningsBefore = log::warningCount();
  }
  void TearDown() override {
    if (device) {
      EXPECT_EQ(log::warningCount(), warningsBefore) << "OpenAL reported errors";
    }
  }

  std::unique_ptr<OpenALDevice> device;
  int warningsBefore = 0;
};

}  // namespace mopo::audio
