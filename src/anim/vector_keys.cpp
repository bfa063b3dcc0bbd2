// Reading vector keys from a scene or camera file.
#include "anim/vector_keys.h"

#include "assets/binary_reader.h"

// A count of zero returns true and leaves the track as it was.
bool ReadVectorKeys(BinaryReader& reader, KeyTrack& track, VectorKeyKind kind) {
    const std::uint16_t keyCount = reader.ReadU16();
    if (reader.RanShort()) return false;
    for (std::uint32_t i = 0; i < keyCount; ++i) {
        const std::uint32_t time = reader.ReadU32();
        Vec3 value{};
        value.x = reader.ReadF32();
        value.y = reader.ReadF32();
        value.z = reader.ReadF32();
        // Short reads come back as zeros and RanShort stays set, so one check after all four reads
        // covers the key, before a zero-filled one can enter the track.
        if (reader.RanShort()) return false;
        const std::uint32_t index = track.count();
        track.InsertKeys(index, 1);
        const bool isScale = kind == VectorKeyKind::Scale;
        track.SetKey(index, time, isScale ? nullptr : &value, nullptr, isScale ? &value : nullptr);
    }
    return true;
}
