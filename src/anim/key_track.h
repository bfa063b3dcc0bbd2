// Key-frame tracks: keys in ascending millisecond order, evaluated with a cubic Hermite spline
// whose tangents come from the neighbouring keys (Catmull-Rom inside, a zero-curvature rule at
// both ends). Rotations are interpolated component-wise and normalised between keys.
// Lifecycle: construct empty, InsertKeys(0, n), SetKey for every index, then only evaluate.
// A track with no keys evaluates to nothing: no output is written and no GL call is made.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/quat.h"
#include "anim/vec3.h"

// Float milliseconds to a key time, truncated toward zero (1999.9 becomes 1999); negative
// times give 0.
std::uint32_t TruncateMs(float ms);

// Every key carries all three values; a track reads only the one it animates.
struct Key {
    std::uint32_t time;  // milliseconds on the clock of the track's user
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// Indices of the keys around a time; −1 where there is no such key. An exact hit on a key has
// only `next` set.
struct KeyWindow {
    std::int32_t beforePrev;
    std::int32_t prev;
    std::int32_t next;
    std::int32_t afterNext;

    bool IsExactHit() const { return beforePrev < 0 && prev < 0 && afterNext < 0; }
};

class KeyTrack {
  public:
    std::uint32_t count() const { return static_cast<std::uint32_t>(keys_.size()); }

    // Inserts n zeroed keys before position index; nothing when index > count or n is 0.
    void InsertKeys(std::uint32_t index, std::uint32_t n);
    // Sets the time of key index and each value that is given; the others keep their contents.
    // No range check: index must be below count.
    void SetKey(std::uint32_t index, std::uint32_t time, const Vec3* position, const Quat* rotation,
                const Vec3* scale);
    Key& GetKey(std::uint32_t index) { return keys_[index]; }
    const Key& GetKey(std::uint32_t index) const { return keys_[index]; }
    void Release();

    // Times are clamped to the first and last key; among equal times the first key is hit.
    // On an empty track every index is −1.
    KeyWindow FindWindow(std::uint32_t time) const;
    // Finds the window once and writes each requested value; writes nothing when empty.
    void Evaluate(std::uint32_t time, Vec3* position, Quat* rotation, Vec3* scale) const;
    // t is the segment parameter in [0, 1]; the window must come from FindWindow.
    Vec3 EvaluatePosition(float t, const KeyWindow& window) const;
    Quat EvaluateRotation(float t, const KeyWindow& window) const;  // unit length between keys
    Vec3 EvaluateScale(float t, const KeyWindow& window) const;

    // Multiplies the evaluated values onto the current OpenGL matrix; mask bits: 1 translate,
    // 2 rotate, 4 scale, applied in that order. Needs a current GL context.
    void Apply(std::uint32_t time, unsigned mask) const;

  private:
    std::vector<Key> keys_;
};
