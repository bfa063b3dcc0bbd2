// Walking the frame headers of an MP3 file without decoding it: enough to tell a file that is
// missing its start, cut short or not MP3 at all from one SDL_mixer can play. Used by --check;
// the show itself hands the file to the sound library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest music file the show and --check read. The show plays its music once, and what it
// can use lasts its 306 s: 12 MB at MP3's highest bit rate (320 kbit/s). 128 MiB, ten times that
// and nearly an hour at that rate, is room for any encoding; the forge's music file has 6.3 MB.
constexpr std::uint64_t kMostMusicFileBytes = 128ull << 20;

struct Mp3Scan {
    std::uint32_t frameCount = 0;
    std::string fault;  // empty when the file is whole MPEG audio Layer III frames
};

// Skips an ID3v2 tag at the start and an ID3v1 tag at the end; every byte in between must
// belong to a complete frame (MPEG 1, 2 or 2.5, Layer III, any bit rate but free format).
Mp3Scan ScanMp3Frames(const std::uint8_t* bytes, std::size_t size);

// Length in bytes of the Layer III frame whose 4-byte header starts at header, with its
// padding; 0 when those bytes are not such a header.
std::size_t Mp3FrameLength(const std::uint8_t* header);
