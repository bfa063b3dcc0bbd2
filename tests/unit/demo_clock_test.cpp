// The show clock driven by a hand-stepped tick source.
#include <gtest/gtest.h>

#include <cstdint>

#include "demo/demo_clock.h"

namespace {

struct FakeTicks {
    std::uint64_t now = 0;
};

DemoClock MakeClock(FakeTicks& ticks) {
    return DemoClock([&ticks] { return ticks.now; }, 10'000'000);
}

}  // namespace

TEST(DemoClockTest, HeldUntilStartThenCountsFromStart) {
    FakeTicks ticks{5'000'000'000};
    DemoClock clock = MakeClock(ticks);
    ticks.now += 123'456'789;
    EXPECT_EQ(clock.Now(), 0.0f);
    EXPECT_EQ(clock.Now(), 0.0f);

    clock.Start();
    ticks.now += 30'000;  // 3 ms
    EXPECT_FLOAT_EQ(clock.Now(), 3.0f);
}

TEST(DemoClockTest, FirstStepCoversEverythingSinceStartAndStepsSumToNow) {
    FakeTicks ticks;
    DemoClock clock = MakeClock(ticks);
    clock.Start();
    ticks.now += 2'500'000;  // 250 ms of loading-to-first-frame
    EXPECT_FLOAT_EQ(clock.Step(), 250.0f);
    float sum = 250.0f;
    for (int i = 0; i < 100; ++i) {
        ticks.now += 160'000;
        sum += clock.Step();
    }
    EXPECT_NEAR(sum, 250.0f + 1600.0f, 0.01f);
    EXPECT_NEAR(clock.Now(), 1850.0f, 0.01f);
}

TEST(DemoClockTest, GapLongerThanThirtyTwoBitsOfTicksDoesNotWrap) {
    FakeTicks ticks{0xFFFF'FF00};
    DemoClock clock = MakeClock(ticks);
    clock.Start();
    // Ten minutes minimised: 6e9 ticks, more than 2^32.
    ticks.now += 6'000'000'000ULL;
    EXPECT_NEAR(clock.Now(), 600'000.0f, 0.1f);
    // A later small step still resolves at show times past the last routine's start.
    ticks.now += 40'000;
    EXPECT_NEAR(clock.Step(), 600'004.0f, 0.1f);
    ticks.now += 40'000;
    EXPECT_NEAR(clock.Step(), 4.0f, 0.1f);
}
