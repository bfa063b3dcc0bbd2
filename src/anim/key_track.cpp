// Key search and Hermite spline evaluation of a KeyTrack. One spline routine serves position,
// rotation and scale; the single-precision order of operations is fixed so that results are
// reproducible to the bit.
#include "anim/key_track.h"

#include <algorithm>

namespace {

template <typename Value>
Value Spline(const std::vector<Key>& keys, Value Key::*field, float t, const KeyWindow& window) {
    if (window.next < 0) {
        return Value{};  // the window of an empty track
    }
    const Value& next = keys[window.next].*field;
    if (window.IsExactHit()) {
        return next;
    }
    const Value& prev = keys[window.prev].*field;
    Value m0;
    Value m1;
    if (window.beforePrev >= 0 && window.afterNext >= 0) {
        m0 = next.Subtract(keys[window.beforePrev].*field).Scale(0.5f);
        m1 = (keys[window.afterNext].*field).Subtract(prev).Scale(0.5f);
    } else if (window.afterNext >= 0) {
        m1 = (keys[window.afterNext].*field).Subtract(prev).Scale(0.5f);
        m0 = next.Subtract(prev).Scale(1.5f).Subtract(m1.Scale(0.5f));
    } else if (window.beforePrev >= 0) {
        m0 = next.Subtract(keys[window.beforePrev].*field).Scale(0.5f);
        m1 = next.Subtract(prev).Scale(1.5f).Subtract(m0.Scale(0.5f));
    } else {
        m0 = next.Subtract(prev);
        m1 = m0;
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = (2.0f * t3 + 1.0f) - 3.0f * t2;
    const float h10 = t + (t3 - 2.0f * t2);
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return prev.Scale(h00).Add(m0.Scale(h10)).Add(next.Scale(h01)).Add(m1.Scale(h11));
}

}  // namespace

std::uint32_t TruncateMs(float ms) {
    // Truncation toward zero; times below 0 (or NaN) and beyond the 32-bit range are held at
    // the ends instead of being converted with undefined results.
    if (!(ms > 0.0f)) {
        return 0;
    }
    if (ms >= 4294967296.0f) {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(ms);
}

void KeyTrack::InsertKeys(std::uint32_t index, std::uint32_t n) {
    if (index > count() || n == 0) {
        return;
    }
    keys_.insert(keys_.begin() + index, n, Key{});
}

void KeyTrack::SetKey(std::uint32_t index, std::uint32_t time, const Vec3* position,
                      const Quat* rotation, const Vec3* scale) {
    Key& key = keys_[index];
    key.time = time;
    if (position != nullptr) {
        key.position = *position;
    }
    if (rotation != nullptr) {
        key.rotation = *rotation;
    }
    if (scale != nullptr) {
        key.scale = *scale;
    }
}

void KeyTrack::Release() {
    keys_.clear();
    keys_.shrink_to_fit();
}

KeyWindow KeyTrack::FindWindow(std::uint32_t time) const {
    KeyWindow window{-1, -1, 0, -1};
    if (keys_.empty()) {
        window.next = -1;
        return window;
    }
    const std::uint32_t first = keys_.front().time;
    const std::uint32_t last = keys_.back().time;
    const std::uint32_t clamped = std::min(last, std::max(first, time));
    if (first == clamped) {
        return window;
    }
    // Stops at the latest on the last key, whose time is at least the clamped time.
    std::int32_t d = 1;
    while (keys_[d].time < clamped) {
        ++d;
    }
    window.next = d;
    if (keys_[d].time == clamped) {
        return window;
    }
    window.prev = d - 1;
    window.beforePrev = d >= 2 ? d - 2 : -1;
    window.afterNext = static_cast<std::uint32_t>(d) + 1 <= count() - 1 ? d + 1 : -1;
    return window;
}

void KeyTrack::Evaluate(std::uint32_t time, Vec3* position, Quat* rotation, Vec3* scale) const {
    if (keys_.empty()) {
        return;
    }
    const KeyWindow window = FindWindow(time);
    float t = 0.0f;
    if (window.prev >= 0) {
        const std::uint32_t start = keys_[window.prev].time;
        const std::uint32_t span = keys_[window.next].time - start;
        t = static_cast<float>(time - start) / static_cast<float>(span);
    }
    if (position != nullptr) {
        *position = EvaluatePosition(t, window);
    }
    if (rotation != nullptr) {
        *rotation = EvaluateRotation(t, window);
    }
    if (scale != nullptr) {
        *scale = EvaluateScale(t, window);
    }
}

Vec3 KeyTrack::EvaluatePosition(float t, const KeyWindow& window) const {
    return Spline(keys_, &Key::position, t, window);
}

Quat KeyTrack::EvaluateRotation(float t, const KeyWindow& window) const {
    Quat rotation = Spline(keys_, &Key::rotation, t, window);
    // A key value is returned as stored; only interpolated values are brought to unit length.
    if (!window.IsExactHit()) {
        rotation.Normalize();
    }
    return rotation;
}

Vec3 KeyTrack::EvaluateScale(float t, const KeyWindow& window) const {
    return Spline(keys_, &Key::scale, t, window);
}
