// What a part of a capture made by --part K/N records about itself, inside its own video file
// (the container's comment): the capture's settings, which every part of it shares and the join
// checks, and the part's place in it. One line of text, written and read here only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "assets/texture_filter.h"
#include "host/capture/capture_plan.h"
#include "host/capture/capture_settings.h"
#include "host/frame_rate.h"

struct PartRecord {
    // The capture, the same in every part of it: a part with any of these different belongs to
    // another capture. A setting added to CaptureSettings that changes the frames gets a field
    // here, a row in part_record.cpp's table and a line in RecordPart and SettingsOf.
    std::string version;  // the program's, PARTYPLACE_VERSION
    int width = 0;
    int height = 0;
    FrameRate rate;
    std::string codec;  // the encoder's name for the stream's format
    int crf = 0;
    int chroma = 0;
    int supersample = 1;  // --supersample, --motion-blur and --shutter: the pictures of a frame
    int motionBlur = 1;
    double shutter = 0.5;
    TextureFilter textureFilter = TextureFilter::Bilinear;  // --filter and --msaa
    int msaa = 0;
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    int partCount = 0;  // N
    // This part: K from 1 to N, its frames (numbered from the show's first), and the frame on
    // which the show started the music (-1: not before the part's end).
    int partNumber = 0;
    std::int64_t firstFrame = 0;
    std::int64_t frameCount = 0;
    std::int64_t musicStartFrame = -1;
};

// "partyplace-part version=0.1.0 width=320 ... frames=0+40 music=-1"
std::string PartRecordText(const PartRecord& record);
// Nothing when the text is not a record (another program's comment, a damaged one).
std::optional<PartRecord> ParsePartRecord(const std::string& text);

// The first setting of the capture in which two records differ, as "fps 30, not 60" (a's value
// first); empty when both belong to the same capture.
std::string CaptureDifference(const PartRecord& a, const PartRecord& b);

// The record of part number of count, made from the capture's settings and what its run wrote.
PartRecord RecordPart(const CaptureSettings& settings, int number, int count,
                      const CapturePlan& part, std::int64_t musicStartFrame);
// The settings of the capture the record belongs to (no output path, no part run).
CaptureSettings SettingsOf(const PartRecord& record);
