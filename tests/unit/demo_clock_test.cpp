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

// Space in the real-time show: the time stands while paused, and runs on from where it stood,
// without the paused ticks; a seek's given time is where the ticks count on from.
TEST(DemoClockTest, PauseHoldsTheTimeAndSeekRunsOnFromTheGivenTime) {
    FakeTicks ticks;
    DemoClock clock = MakeClock(ticks);
    clock.Start();
    ticks.now += 1'000'000;  // 100 ms
    EXPECT_FLOAT_EQ(clock.Now(), 100.0f);
    clock.Pause();
    EXPECT_TRUE(clock.Paused());
    ticks.now += 50'000'000;  // 5 s paused, read once in the middle and not at all at its end
    EXPECT_FLOAT_EQ(clock.Now(), 100.0f);
    ticks.now += 50'000'000;
    clock.Resume();
    EXPECT_FALSE(clock.Paused());
    ticks.now += 200'000;  // 20 ms
    EXPECT_FLOAT_EQ(clock.Now(), 120.0f);

    clock.SetNowMs(157'016.0);
    EXPECT_FLOAT_EQ(clock.Now(), 157'016.0f);
    ticks.now += 90'000'000;  // the replay's own time is not the show's
    clock.RunOnFromGivenTime();
    ticks.now += 100'000;  // 10 ms
    EXPECT_FLOAT_EQ(clock.Now(), 157'026.0f);
}
