// Walking MP3 frame headers: frame lengths from the header tables, ID3 tags at either end, and
// the faults a damaged music file shows (cut short, foreign bytes, nothing but a tag).
#include "assets/mp3_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ByteList = std::vector<std::uint8_t>;

// The lengths are rounded down: 144 * 128000 / 44100 = 417.96 gives 417, and the padding bit adds
// one byte. MPEG 2 and 2.5 use 72 in place of 144, so 72 * 64000 / 22050 = 208.98 gives 208. A
// result of 0 means the header gives no usable Layer III frame length.
TEST(Mp3FramesTest, FrameLengthFollowsVersionBitRateSampleRateAndPadding) {
    struct Case {
        const char* name;
        std::uint8_t header[4];
        std::size_t length;
    };
    const Case cases[] = {
        {"MPEG 1, 128 kbit/s, 44100 Hz", {0xFF, 0xFB, 0x90, 0x00}, 417},
        {"same with padding", {0xFF, 0xFB, 0x92, 0x00}, 418},
        {"MPEG 1, 320 kbit/s, 48000 Hz", {0xFF, 0xFB, 0xE4, 0x00}, 960},
        {"MPEG 2, 64 kbit/s, 22050 Hz", {0xFF, 0xF3, 0x80, 0x00}, 208},
        {"MPEG 2.5, 8 kbit/s, 8000 Hz", {0xFF, 0xE3, 0x18, 0x00}, 72},
        {"no sync", {0xFF, 0x7B, 0x90, 0x00}, 0},
        {"Layer II", {0xFF, 0xFD, 0x90, 0x00}, 0},
        {"reserved version", {0xFF, 0xEB, 0x90, 0x00}, 0},
        {"free-format bit rate", {0xFF, 0xFB, 0x00, 0x00}, 0},
        {"bit-rate index 15", {0xFF, 0xFB, 0xF0, 0x00}, 0},
        {"sample-rate index 3", {0xFF, 0xFB, 0x9C, 0x00}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mp3FrameLength(c.header), c.length) << c.name;
    }
}

ByteList Frames(int count) {
    ByteList bytes;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
        bytes.insert(bytes.end(), header, header + 4);
        // 4 header bytes and 413 of filler make the 417 bytes that the header announces. The
        // filler 0x55 cannot be taken for the 0xFF that starts a header.
        bytes.resize(bytes.size() + 413, 0x55);
    }
    return bytes;
}

ByteList Id3v2(std::size_t body, bool footer = false) {
    ByteList tag = {'I', 'D', '3', 4, 0, static_cast<std::uint8_t>(footer ? 0x10 : 0)};
    // The size is stored in four bytes of 7 bits each, highest first, so 300 becomes 0, 0, 2, 44.
    for (int shift = 21; shift >= 0; shift -= 7) tag.push_back((body >> shift) & 0x7F);
    // The size field counts the body alone. A footer adds 10 more bytes, which a reader must skip
    // because of the flag 0x10.
    tag.resize(tag.size() + body + (footer ? 10 : 0), 0);
    return tag;
}

ByteList Join(std::initializer_list<ByteList> parts) {
    ByteList all;
    for (const ByteList& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Expected faults are parts of the message, so its wording around them may change. The frame count
// covers the whole frames before the fault.
TEST(Mp3FramesTest, ScanCountsWholeFramesAndNamesTheFault) {
    ByteList id3v1(128, 0);
    id3v1[0] = 'T';
    id3v1[1] = 'A';
    id3v1[2] = 'G';
    ByteList cut = Frames(5);
    // 5 * 417 - 100 = 1985 bytes, of which four frames use 1668, so 317 bytes of the fifth remain.
    cut.resize(cut.size() - 100);
    ByteList tagBeyondTheEnd = Id3v2(4000);
    // The tag still announces a body of 4000 bytes, but the data ends at 500.
    tagBeyondTheEnd.resize(500);
    ByteList foreignInside = Frames(4);
    // Byte 834 is the first of the third frame, so the walk stops after two and does not search
    // for the fourth.
    foreignInside[417 * 2] = 0x00;
    struct Case {
        const char* name;
        ByteList bytes;
        std::uint32_t frames;
        const char* fault;  // empty: none
    };
    const Case cases[] = {
        {"frames only", Frames(6), 6, ""},
        {"ID3v2 tag first, 300-byte body", Join({Id3v2(300), Frames(3)}), 3, ""},
        {"ID3v2 tag with footer", Join({Id3v2(20, true), Frames(2)}), 2, ""},
        {"ID3v1 tag last", Join({Frames(2), id3v1}), 2, ""},
        {"cut inside the last frame", cut, 4, "ends inside frame 5 (317 of its 417 bytes)"},
        {"foreign bytes first", Join({ByteList(50, 0x20), Frames(2)}), 0,
         "does not start with an MP3 frame (byte 0)"},
        {"a frame header overwritten", foreignInside, 2, "no MP3 frame header at byte 834"},
        {"empty", {}, 0, "holds no MP3 frames"},
        {"nothing but a tag", Id3v2(40), 0, "holds no MP3 frames"},
        {"tag longer than the file", tagBeyondTheEnd, 0, "ID3 tag runs past the end"},
        {"three bytes", {0xFF, 0xFB, 0x90}, 0, "does not start with an MP3 frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mp3Scan scan = ScanMp3Frames(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(scan.frameCount, c.frames);
        // An empty string is found in any text, so the case without a fault needs an exact
        // comparison.
        if (std::string(c.fault).empty()) {
            EXPECT_EQ(scan.fault, "");
        } else {
            EXPECT_NE(scan.fault.find(c.fault), std::string::npos) << scan.fault;
        }
    }
}

}  // namespace
