// The kinds of file --capture writes, each fact once: container, video codec with the ffmpeg
// words that encode and tag it, the music's codec, and whether the output is a frame sequence or
// the music alone. ChooseOutputFormat picks one from the output's name and the options, or
// refuses in one line; the ffmpeg commands and the capture read everything else from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class OutputKind {
    Video,          // one file with the video and the music
    FrameSequence,  // DIR/NAME_%06d.png, one PNG per frame, and the music as DIR/NAME.wav
    MusicOnly,      // the music of the range alone, nothing rendered
};

struct OutputFormat {
    OutputKind kind = OutputKind::Video;
    std::string codec;      // --codec's word: "h264", "ffv1", "prores"; "png"; "" without video
    std::string extension;  // of the output, and of the first pass's videos: ".mp4", ...
    int crf = 18;           // H.264 only
    int chroma = 420;       // H.264 only: 420 or 444
    // The first pass: encoder words after the raw RGB input, then the muxer's.
    std::vector<std::string> videoWords;
    std::vector<std::string> firstPassWords;
    // The music pass: the music's codec, and the final muxer's words.
    std::vector<std::string> audioWords;
    std::vector<std::string> finalWords;
    // Samples the audio encoder puts before the music, in seconds: without an edit list a player
    // plays them, so music that starts later is placed this much earlier, without one.
    double audioPrimingSeconds = 0.0;
};

// What the command line says about the output.
struct OutputRequest {
    std::string path;
    std::string codec;  // --codec; empty: the extension decides
    int crf = -1;       // --crf; -1: not given (18)
    int chroma = 0;     // --chroma; 0: not given (420)
};

// The format, or the one line (without the program's name) that says why none fits.
struct OutputChoice {
    std::optional<OutputFormat> format;
    std::string refusal;
};
OutputChoice ChooseOutputFormat(const OutputRequest& request);

// The options that make a part run choose the same format for its part's video.
std::vector<std::string> FormatOptions(const OutputFormat& format);

// A frame sequence's file for one frame: the pattern's %d (or %0Nd) replaced by the number.
std::string SequenceFramePath(const std::string& pattern, long long number);
// The music beside a frame sequence: DIR/NAME_%06d.png gives DIR/NAME.wav.
std::string SequenceMusicPath(const std::string& pattern);
