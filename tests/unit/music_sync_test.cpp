// MusicSync against a simulated sound device: the decoder's position advances in whole device
// buffers, ahead of the show by a constant lead, at the device's own rate; a stall stops the
// device while the show's clock jumps over it. The music is moved where, and only where, it has
// drifted by more than a frame's worth.
#include "host/music_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kBufferMs = 1024.0 * 1000.0 / 44100.0;  // one step of the decoder's position
constexpr double kLeadMs = 30.0;                         // the decoder ahead of the output
constexpr double kLateMs = 20.0;

struct Device {
    double frameMs = 1000.0 / 60.0;
    double rate = 1.0;        // the device's seconds per second of the show's clock
    double stallAtMs = -1.0;  // show time (after the music's start) when the process stops
    double stallMs = 0.0;     // for how long
    double jumpAtMs = -1.0;   // show time when the music jumps by jumpMs on its own
    double jumpMs = 0.0;
    double unknownFromMs = -1.0;  // from then on the position cannot be read
    // Until then the device has taken nothing of the music: the position stays where it
    // started; then it takes its first buffers, the whole lead, at once.
    double firstTakenAtMs = 0.0;
};

struct Outcome {
    int realignments = 0;
    std::vector<double> errorsAfterMs;  // |position - where it belongs| one second after each move
};

// Plays durationMs of show time after the music's start at show time 3000 ms. The device asks
// for a buffer each time it has played one, and the sound thread hands it over up to
// kLateMs later (measured under load: single readings spread over 60 ms); the decoder's position
// is what it has handed over, kLeadMs ahead of what is heard, and a move puts it exactly where it
// was asked to.
Outcome Play(const Device& device, double durationMs) {
    MusicSync sync;
    const float startMs = 3000.0f;
    sync.Start(startMs);
    double deviceMs = 0.0;  // played by the device, at its own rate
    double nextBufferMs = kBufferMs;
    double decodedMs = kLeadMs;
    double showMs = 0.0;
    bool stalled = false;
    bool jumped = false;
    std::vector<double> checkAtMs;
    Outcome outcome;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> late(0.0, kLateMs);
    double lateMs = late(random);
    while (showMs < durationMs) {
        double stepMs = device.frameMs;
        if (!stalled && device.stallAtMs >= 0.0 && showMs >= device.stallAtMs) {
            stalled = true;
            stepMs += device.stallMs;  // the clock jumps over it; the device played nothing
            showMs += device.stallMs;
        }
        showMs += device.frameMs;
        deviceMs += device.frameMs * device.rate;
        for (; deviceMs >= nextBufferMs + lateMs; nextBufferMs += kBufferMs) {
            decodedMs += kBufferMs;
            lateMs = late(random);
        }
        if (!jumped && device.jumpAtMs >= 0.0 && showMs >= device.jumpAtMs) {
            jumped = true;
            decodedMs += device.jumpMs;
        }
        const bool unknown = device.unknownFromMs >= 0.0 && showMs >= device.unknownFromMs;
        const double positionMs = showMs < device.firstTakenAtMs ? decodedMs - kLeadMs : decodedMs;
        const std::optional<double> target =
            sync.Observe(startMs + static_cast<float>(showMs), static_cast<float>(stepMs),
                         unknown ? -1.0 : positionMs / 1000.0);
        if (target) {
            decodedMs = *target * 1000.0;
            checkAtMs.push_back(showMs + 1000.0);
        }
        if (!checkAtMs.empty() && showMs >= checkAtMs.front()) {
            outcome.errorsAfterMs.push_back(std::abs(decodedMs - kLeadMs - showMs));
            checkAtMs.erase(checkAtMs.begin());
        }
    }
    outcome.realignments = sync.Realignments();
    return outcome;
}

TEST(MusicSyncTest, MovesTheMusicOnlyWhereItHasDrifted) {
    struct Case {
        std::string name;
        Device device;
        int fewest;
        int most;
    };
    Device inStep;
    Device inStepSlowFrames;
    inStepSlowFrames.frameMs = 50.0;
    Device stalled;
    stalled.stallAtMs = 4000.0;
    stalled.stallMs = 10000.0;
    Device stalledSlowFrames = stalled;
    stalledSlowFrames.frameMs = 50.0;
    Device musicAhead;
    musicAhead.jumpAtMs = 4000.0;
    musicAhead.jumpMs = 2000.0;
    Device smallJump;  // within a frame's worth at 20 frames a second
    smallJump.frameMs = 50.0;
    smallJump.jumpAtMs = 4000.0;
    smallJump.jumpMs = 35.0;
    Device slowDevice;  // 0.5% slow: 100 ms behind after 20 s
    slowDevice.rate = 0.995;
    Device unreadable = stalled;
    unreadable.unknownFromMs = 3000.0;
    Device fastFrames;  // many readings before the device takes anything, and within each buffer
    fastFrames.frameMs = 0.5;
    fastFrames.firstTakenAtMs = 10.0;
    const Case cases[] = {
        {"in step at 60 frames a second", inStep, 0, 0},
        {"in step at 20 frames a second", inStepSlowFrames, 0, 0},
        // A move lands within half a buffer of the show (where the device's next request falls
        // is unknown), which may take a second, small one.
        {"a 10 s stall", stalled, 1, 2},
        {"a 10 s stall at 20 frames a second", stalledSlowFrames, 1, 2},
        {"the music 2 s ahead", musicAhead, 1, 2},
        {"35 ms off at 20 frames a second", smallJump, 0, 0},
        // Moved each time it falls a buffer behind, never left to fall further.
        {"a slow device", slowDevice, 3, 5},
        {"a stall while the position cannot be read", unreadable, 0, 0},
        {"in step at 2000 frames a second", fastFrames, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Play(c.device, 20000.0);
        EXPECT_GE(outcome.realignments, c.fewest);
        EXPECT_LE(outcome.realignments, c.most);
        for (const double errorMs : outcome.errorsAfterMs) {
            EXPECT_LT(errorMs, 2.0 * kBufferMs) << "a second after a move, ms off the show";
        }
    }
}

TEST(MusicSyncTest, NothingBeforeTheStartOrWithoutAPosition) {
    MusicSync sync;
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(sync.Observe(3000.0f + 20000.0f * i, 16.7f, 0.0)) << "not started";
    }
    sync.Start(3000.0f);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(sync.Observe(3000.0f + 20000.0f * i, 16.7f, -1.0)) << "position unknown";
    }
    EXPECT_EQ(sync.Realignments(), 0);
}

}  // namespace
