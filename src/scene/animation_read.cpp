// Reading a node's animation block from a scene file. Rotation keys in the file are relative:
// key 0 is absolute and each later key is composed onto the accumulated rotation before it.
#include "anim/node_animation.h"
#include "anim/vector_keys.h"
#include "assets/binary_reader.h"

namespace {

// A track is made only for a kind with at least one complete key.
bool ReadVectorTrack(BinaryReader& reader, std::unique_ptr<KeyTrack>& track, VectorKeyKind kind) {
    KeyTrack keys;
    const bool complete = ReadVectorKeys(reader, keys, kind);
    if (keys.count() > 0) track = std::make_unique<KeyTrack>(std::move(keys));
    return complete;
}

bool ReadRotationTrack(BinaryReader& reader, std::unique_ptr<KeyTrack>& track) {
    const std::uint16_t keyCount = reader.ReadU16();
    if (reader.RanShort()) return false;
    for (std::uint32_t i = 0; i < keyCount; ++i) {
        const std::uint32_t time = reader.ReadU32();
        const float angleRad = reader.ReadF32();
        const float axisX = reader.ReadF32();
        const float axisY = reader.ReadF32();
        const float axisZ = reader.ReadF32();
        if (reader.RanShort()) return false;
        // The file's angles turn the other way round from the quaternions the show keeps.
        Quat q{};
        q.FromAxisAngle(axisX, axisY, axisZ, -angleRad);
        if (i > 0) {
            // The new key's rotation stands on the left of the accumulated one: R then q.
            q = track->GetKey(i - 1).rotation.Multiply(q);
        }
        if (!track) track = std::make_unique<KeyTrack>();
        track->InsertKeys(i, 1);
        track->SetKey(i, time, nullptr, &q, nullptr);
    }
    return true;
}

}  // namespace

bool NodeAnimation::Read(BinaryReader& reader) {
    return ReadVectorTrack(reader, positionTrack, VectorKeyKind::Position) &&
           ReadRotationTrack(reader, rotationTrack) &&
           ReadVectorTrack(reader, scaleTrack, VectorKeyKind::Scale);
}
