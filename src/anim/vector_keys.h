// The one reader of vector keys, stored alike in scene files (positions, scales) and camera
// files (eye and target): a 16-bit key count, then per key a 32-bit time in milliseconds and
// three 32-bit floats x, y, z.
#pragma once

#include "anim/key_track.h"

class BinaryReader;

// Which value of a key the vector goes into.
enum class VectorKeyKind { Position, Scale };

// Appends the keys to track one by one, each only once it was read completely, so a short file
// never asks for more than it holds. False when the file ended inside the count or a key; the
// complete keys stay in the track.
bool ReadVectorKeys(BinaryReader& reader, KeyTrack& track, VectorKeyKind kind);
