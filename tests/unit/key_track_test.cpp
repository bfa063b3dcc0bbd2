// KeyTrack: building, key search, the Hermite spline with its end rules, and rotation
// normalisation, with the exact single-precision values the spline gives.
#include "anim/key_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// A track of position keys, x only, as (time, x) pairs.
KeyTrack XTrack(std::initializer_list<std::pair<std::uint32_t, float>> keys) {
    KeyTrack track;
    // SetKey fills keys that already exist, so the blank ones have to be inserted first.
    track.InsertKeys(0, static_cast<std::uint32_t>(keys.size()));
    std::uint32_t i = 0;
    for (const auto& [time, x] : keys) {
        // The three components differ, so a mix-up between them changes the result.
        const Vec3 position{x, -x, 2 * x};
        track.SetKey(i++, time, &position, nullptr, nullptr);
    }
    return track;
}

float XAt(const KeyTrack& track, std::uint32_t time) {
    // The starting values also reveal a missing write: with y and x both at -999, the check that y
    // equals -x fails.
    Vec3 position{-999, -999, -999};
    track.Evaluate(time, &position, nullptr, nullptr);
    EXPECT_EQ(position.y, -position.x);  // every component follows the same spline
    return position.x;
}

TEST(KeyTrackTest, SplineValues) {
    struct Case {
        const char* name;
        KeyTrack track;
        std::uint32_t time;
        float x;
    };
    // The values fit a cubic Hermite curve whose slope at an inner key is half the difference of
    // its neighbours. For 0, 0, 10, 10 both slopes are 5, and a quarter of the way gives 1.5625 +
    // 0.703125 - 0.234375 = 2.03125. At an end key the slope is one and a half times the step
    // minus half the other slope: 15 for 0, 10, 0, so halfway is 5 + 15 / 8 = 6.875.
    const Case cases[] = {
        {"first segment, end rule", XTrack({{0, 0}, {1000, 10}, {2000, 0}}), 500, 6.875f},
        {"first segment, quarter", XTrack({{0, 0}, {1000, 10}, {2000, 0}}), 250, 3.671875f},
        {"last segment, end rule", XTrack({{0, 0}, {1000, 10}, {2000, 0}}), 1500, 6.875f},
        {"on a key", XTrack({{0, 0}, {1000, 10}, {2000, 0}}), 1000, 10.0f},
        {"two keys: straight line", XTrack({{0, 0}, {1000, 8}}), 250, 2.0f},
        {"inner segment", XTrack({{0, 0}, {1000, 0}, {2000, 10}, {3000, 10}}), 1250, 2.03125f},
        {"one key, before", XTrack({{500, 7}}), 0, 7.0f},
        {"one key, after", XTrack({{500, 7}}), 100000, 7.0f},
        {"before the first key", XTrack({{100, 3}, {200, 5}, {300, 1}}), 0, 3.0f},
        {"after the last key", XTrack({{100, 3}, {200, 5}, {300, 1}}), 0xFFFFFFFFu, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works because every expected value is a whole number or a binary
        // fraction that a float holds without rounding.
        EXPECT_EQ(XAt(c.track, c.time), c.x);
    }
}

TEST(KeyTrackTest, FindWindow) {
    struct Case {
        const char* name;
        std::uint32_t time;
        KeyWindow window;
    };
    // Two keys share the time 1000.
    const KeyTrack track = XTrack({{0, 0}, {1000, 1}, {1000, 2}, {2000, 3}, {3000, 4}});
    // The numbers are key indices, and -1 means there is no such key. On a key, or outside the
    // track, only next is set, and that key is used as it is. Between keys, prev and next bound
    // the segment and the outer two supply the slopes. At 1001 the segment starts at index 2, the
    // second key at 1000, with index 1 before it.
    const Case cases[] = {
        {"before the first key", 0, {-1, -1, 0, -1}},
        {"first of equal times", 1000, {-1, -1, 1, -1}},
        {"first segment", 500, {-1, 0, 1, 2}},
        {"after equal times", 1001, {1, 2, 3, 4}},
        {"last segment", 2500, {2, 3, 4, -1}},
        {"last key", 3000, {-1, -1, 4, -1}},
        {"after the last key", 5000, {-1, -1, 4, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyWindow w = track.FindWindow(c.time);
        EXPECT_EQ(w.beforePrev, c.window.beforePrev);
        EXPECT_EQ(w.prev, c.window.prev);
        EXPECT_EQ(w.next, c.window.next);
        EXPECT_EQ(w.afterNext, c.window.afterNext);
    }
}

TEST(KeyTrackTest, EqualTimesPickTheFirstKeyAndStartTheNextSegmentAtTheSecond) {
    const KeyTrack track = XTrack({{0, 0}, {1000, 10}, {1000, 20}, {2000, 30}});
    EXPECT_EQ(XAt(track, 1000), 10.0f);
    // At 1001 the segment runs from the second key at 1000 (x 20) towards 30.
    const float x = XAt(track, 1001);
    // One millisecond into a segment of 1000, the value may have moved only slightly from 20. A
    // segment begun at the first key at 1000 would start near 10.
    EXPECT_GT(x, 20.0f);
    EXPECT_LT(x, 20.1f);
}

TEST(KeyTrackTest, EmptyTrackWritesNothing) {
    const KeyTrack track;
    Vec3 position{1, 2, 3};
    Quat rotation{4, 5, 6, 7};
    Vec3 scale{8, 9, 10};
    // The outputs hold distinct values beforehand, so a write of zeros or of an identity rotation
    // would show.
    track.Evaluate(500, &position, &rotation, &scale);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(rotation.w, 7.0f);
    EXPECT_EQ(scale.z, 10.0f);
    EXPECT_EQ(track.FindWindow(500).next, -1);
}

TEST(KeyTrackTest, RotationIsNormalisedBetweenKeysOnly) {
    KeyTrack track;
    track.InsertKeys(0, 2);
    const Quat first{0, 0, 0, 2};  // deliberately not of unit length
    const Quat second{0, 2, 0, 0};
    track.SetKey(0, 0, nullptr, &first, nullptr);
    track.SetKey(1, 1000, nullptr, &second, nullptr);

    Quat atKey{};
    track.Evaluate(0, nullptr, &atKey, nullptr);
    // On a key the stored rotation comes back untouched, still with length 2.
    EXPECT_EQ(atKey.w, 2.0f);

    // 1 and 999 lie right beside the keys, where a missing normalisation would leave the length
    // close to 2.
    for (std::uint32_t time : {1u, 250u, 500u, 999u}) {
        Quat between{};
        track.Evaluate(time, nullptr, &between, nullptr);
        EXPECT_NEAR(between.Length(), 1.0f, 1e-6f) << time;
    }
    Quat middle{};
    track.Evaluate(500, nullptr, &middle, nullptr);
    // Halfway, the blend is (0, 1, 0, 1) with length √2, and dividing by that gives √0.5 for both
    // y and w.
    EXPECT_NEAR(middle.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(middle.w, std::sqrt(0.5f), 1e-6f);
}

TEST(KeyTrackTest, EachComponentComesFromItsOwnField) {
    KeyTrack track;
    track.InsertKeys(0, 2);
    const Vec3 p0{0, 0, 0}, p1{10, 0, 0};
    const Vec3 s0{1, 1, 1}, s1{3, 3, 3};
    track.SetKey(0, 0, &p0, nullptr, &s0);
    track.SetKey(1, 100, &p1, nullptr, &s1);
    Vec3 position{}, scale{};
    // Two keys make a straight line, so the midpoint is the plain average: 5 for position and 2
    // for scale. The null rotation is simply not asked for.
    track.Evaluate(50, &position, nullptr, &scale);
    EXPECT_EQ(position.x, 5.0f);
    EXPECT_EQ(scale.x, 2.0f);
}

TEST(KeyTrackTest, InsertKeys) {
    struct Case {
        const char* name;
        std::uint32_t index;
        std::uint32_t n;
        std::vector<std::uint32_t> times;  // resulting key times; 0 marks a new blank key
    };
    const Case cases[] = {
        {"in the middle", 1, 2, {100, 0, 0, 200}},
        {"at the front", 0, 1, {0, 100, 200}},
        {"at the end", 2, 1, {100, 200, 0}},
        {"beyond the end", 3, 1, {100, 200}},
        {"none", 1, 0, {100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyTrack track = XTrack({{100, 1}, {200, 2}});
        // An index equal to the count appends, but one beyond it changes nothing. New keys start
        // at time 0, so the times can be out of order until SetKey fills them in.
        track.InsertKeys(c.index, c.n);
        // Stops before the loop could read past the end of the expected times.
        ASSERT_EQ(track.count(), c.times.size());
        for (std::uint32_t i = 0; i < track.count(); ++i) {
            EXPECT_EQ(track.GetKey(i).time, c.times[i]) << i;
        }
    }
}

TEST(KeyTrackTest, SetKeyKeepsTheValuesNotGiven) {
    KeyTrack track;
    track.InsertKeys(0, 1);
    const Vec3 position{1, 2, 3};
    const Vec3 scale{4, 5, 6};
    track.SetKey(0, 10, &position, nullptr, &scale);
    const Quat rotation{0, 0, 0, 1};
    // A null pointer leaves that value as stored, but the time has no such option and is
    // overwritten on each call, here from 10 to 20.
    track.SetKey(0, 20, nullptr, &rotation, nullptr);
    const Key& key = track.GetKey(0);
    EXPECT_EQ(key.time, 20u);
    EXPECT_EQ(key.position.y, 2.0f);
    EXPECT_EQ(key.scale.z, 6.0f);
    EXPECT_EQ(key.rotation.w, 1.0f);
}

TEST(TruncateMsTest, TruncatesTowardZero) {
    EXPECT_EQ(TruncateMs(1999.9f), 1999u);
    EXPECT_EQ(TruncateMs(0.5f), 0u);
    EXPECT_EQ(TruncateMs(-3.0f), 0u);
    // 5e9 is above the largest 32-bit value, 4294967295, and is held at that limit, just as
    // negatives are held at 0. Converting an out-of-range float directly is undefined in C++, so
    // the range has to be checked before the cast.
    EXPECT_EQ(TruncateMs(5e9f), 0xFFFFFFFFu);
}

}  // namespace
