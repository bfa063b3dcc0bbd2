// MPEG audio frame headers: 11 sync bits, version, layer, then bit-rate and sample-rate indexes
// into fixed tables. A Layer III frame holds 1152 (MPEG 1) or 576 samples, so its length is
// 144 (or 72) * bit rate / sample rate bytes, plus one byte of padding when the header says so.
#include "assets/mp3_frames.h"

#include <cstring>

namespace {

// kbit/s by bit-rate index 1..14 (0 is free format, 15 is invalid).
constexpr int kMpeg1Layer3Kbps[15] = {0,   32,  40,  48,  56,  64,  80, 96,
                                      112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2Layer3Kbps[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// Hz by sample-rate index 0..2, for MPEG 1, 2 and 2.5.
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};
constexpr int kMpeg2Rates[3] = {22050, 24000, 16000};
constexpr int kMpeg25Rates[3] = {11025, 12000, 8000};

constexpr std::size_t kId3v2HeaderSize = 10;
constexpr std::size_t kId3v1Size = 128;

// Length of the ID3v2 tag at the start (header, body and footer), 0 when there is none. Its
// size is "syncsafe": four bytes of 7 bits each.
std::size_t Id3v2Length(const std::uint8_t* bytes, std::size_t size) {
    if (size < kId3v2HeaderSize || std::memcmp(bytes, "ID3", 3) != 0) return 0;
    std::size_t body = 0;
    for (int i = 6; i < 10; ++i) body = (body << 7) | (bytes[i] & 0x7Fu);
    const bool footer = (bytes[5] & 0x10u) != 0;
    return kId3v2HeaderSize + body + (footer ? kId3v2HeaderSize : 0);
}

}  // namespace

std::size_t Mp3FrameLength(const std::uint8_t* header) {
    if (header[0] != 0xFF || (header[1] & 0xE0u) != 0xE0u) return 0;
    const int version = (header[1] >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (header[1] >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = header[2] >> 4;
    const int rateIndex = (header[2] >> 2) & 3;
    const int padding = (header[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return 0;
    }
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? kMpeg1Layer3Kbps[bitrateIndex] : kMpeg2Layer3Kbps[bitrateIndex];
    const int rate = mpeg1 ? kMpeg1Rates[rateIndex]
                           : (version == 2 ? kMpeg2Rates[rateIndex] : kMpeg25Rates[rateIndex]);
    const int factor = mpeg1 ? 144 : 72;
    return static_cast<std::size_t>(factor * kbps * 1000 / rate + padding);
}

Mp3Scan ScanMp3Frames(const std::uint8_t* bytes, std::size_t size) {
    Mp3Scan scan;
    std::size_t end = size;
    if (end >= kId3v1Size && std::memcmp(bytes + end - kId3v1Size, "TAG", 3) == 0) {
        end -= kId3v1Size;
    }
    std::size_t at = Id3v2Length(bytes, end);
    if (at > end) {
        scan.fault = "ID3 tag runs past the end of the file";
        return scan;
    }
    while (at < end) {
        const std::size_t length = end - at >= 4 ? Mp3FrameLength(bytes + at) : 0;
        if (length == 0) {
            scan.fault = scan.frameCount == 0
                             ? "does not start with an MP3 frame (byte " + std::to_string(at) + ")"
                             : "no MP3 frame header at byte " + std::to_string(at) + " after " +
                                   std::to_string(scan.frameCount) + " frames";
            return scan;
        }
        if (length > end - at) {
            scan.fault = "ends inside frame " + std::to_string(scan.frameCount + 1) + " (" +
                         std::to_string(end - at) + " of its " + std::to_string(length) +
                         " bytes); the file is cut short";
            return scan;
        }
        at += length;
        ++scan.frameCount;
    }
    if (scan.frameCount == 0) scan.fault = "holds no MP3 frames";
    return scan;
}
