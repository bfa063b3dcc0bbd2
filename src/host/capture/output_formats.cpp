// The capture's output formats and the choice between them, with the reasons for their words.
#include "host/capture/output_formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

namespace {

constexpr const char* kOutputKinds =
    "the outputs are FILE.mp4 (H.264), FILE.mkv (FFV1, lossless), FILE.mov (ProRes 4444), "
    "DIR/NAME_%06d.png (PNG frames and NAME.wav) and FILE.wav or FILE.flac (the music alone)";

// RGB becomes Y'CbCr with the BT.709 matrix in limited range, and the stream says so: players,
// browsers and video sites take untagged HD video for BT.709, and read ffmpeg's default BT.601
// conversion with visibly shifted colours. Frame 6000 at 1280x720 against its still, decoded as
// BT.709: mean CIEDE2000 4.1 on flat saturated areas with the old BT.601 conversion, 0.55 now
// (README, Capture outputs).
std::vector<std::string> Bt709Words(const std::string& pixelFormat) {
    // setparams puts the tags on the frames too: prores_ks takes them from there, not from the
    // output options.
    return {"-vf",
            "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd+full_chroma_int,"
            "format=" +
                pixelFormat +
                ",setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709:range=tv",
            "-colorspace",
            "bt709",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-color_range",
            "tv"};
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The first pass's MP4 or MOV in fragments: a video its encoder could not finish still plays up
// to its last whole fragment. H.264 starts one at each key frame; all-intra ProRes would make one
// per frame, so it gets one a second.
std::vector<std::string> FragmentedWords(const std::string& codec) {
    if (codec == "prores") {
        return {"-movflags", "+empty_moov+default_base_moof", "-frag_duration", "1000000"};
    }
    return {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"};
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file name of a frame sequence: one %d or %0Nd and no other %.
const std::regex& SequencePattern() {
    static const std::regex pattern(R"(([^%]*)%(0[1-9]?[0-9]?)?d([^%]*))");
    return pattern;
}

OutputChoice Refuse(const std::string& line) { return {std::nullopt, line}; }

OutputFormat H264(const std::string& extension, int crf, int chroma) {
    OutputFormat f;
    f.codec = "h264";
    f.extension = extension;
    f.crf = crf;
    f.chroma = chroma;
    // superfast is measured: see EncoderCommand in ffmpeg_commands.cpp.
    f.videoWords = Joined(Bt709Words(chroma == 444 ? "yuv444p" : "yuv420p"),
                          {"-c:v", "libx264", "-preset", "superfast", "-crf", std::to_string(crf)});
    f.firstPassWords = extension == ".mkv" ? std::vector<std::string>{} : FragmentedWords("h264");
    return f;
}

OutputFormat Ffv1() {
    OutputFormat f;
    f.codec = "ffv1";
    f.extension = ".mkv";
    // bgr0 holds our RGB bytes unchanged (FFV1 codes it with a reversible transform), so a
    // decoded frame is the rendered one bit for bit; every frame a key frame, each slice with
    // a CRC, as archives want. Tagged as the sRGB pixels they are.
    f.videoWords = {"-c:v",
                    "ffv1",
                    "-level",
                    "3",
                    "-g",
                    "1",
                    "-slicecrc",
                    "1",
                    "-pix_fmt",
                    "bgr0",
                    "-colorspace",
                    "rgb",
                    "-color_primaries",
                    "bt709",
                    "-color_trc",
                    "iec61966-2-1",
                    "-color_range",
                    "pc"};
    return f;
}

OutputFormat ProRes() {
    OutputFormat f;
    f.codec = "prores";
    f.extension = ".mov";
    f.videoWords = Joined(Bt709Words("yuv444p10le"),
                          {"-c:v", "prores_ks", "-profile:v", "4444", "-vendor", "apl0"});
    f.firstPassWords = FragmentedWords("prores");
    return f;
}

// The music's codec by container: AAC at 48 kHz in MP4 (what video sites ask for), FLAC in
// Matroska, PCM in MOV (what editors take without decoding).
void SetMusicCodec(OutputFormat& f) {
    if (f.extension == ".mp4") {
        f.audioWords = {"-c:a", "aac", "-b:a", "192k", "-ar", "48000"};
        // ffmpeg's AAC encoder starts with 1024 samples of priming, which an edit list skips.
        // Where the music starts after the first frame, the MP4 needs none (a player or site
        // that ignores one would shift the sound): the music is placed earlier by the priming
        // (MuxCommand), and the video's composition offsets may be negative.
        f.audioPrimingSeconds = 1024.0 / 48000.0;
        // The index before the data, so that playing can start before the file is loaded.
        f.finalWords = {"-movflags", "+faststart+negative_cts_offsets"};
    } else if (f.extension == ".mkv" || f.extension == ".flac") {
        f.audioWords = {"-c:a", "flac"};
    } else {
        f.audioWords = {"-c:a", "pcm_s16le"};
    }
}

OutputChoice ChooseVideo(const OutputRequest& r, const std::string& extension) {
    const std::string codec = !r.codec.empty()      ? r.codec
                              : extension == ".mkv" ? "ffv1"
                              : extension == ".mov" ? "prores"
                                                    : "h264";
    if (codec != "h264" && codec != "ffv1" && codec != "prores") {
        return Refuse("--codec " + codec + ": the codecs are h264, ffv1 and prores");
    }
    const bool fits = codec == "h264" || (codec == "ffv1" && extension == ".mkv") ||
                      (codec == "prores" && extension == ".mov");
    if (!fits) {
        return Refuse("--codec " + codec + " is written into " +
                      (codec == "ffv1" ? ".mkv" : ".mov") + " files, not " + extension);
    }
    if (codec != "h264" && (r.crf >= 0 || r.chroma != 0)) {
        return Refuse(std::string("--crf and --chroma set H.264's encoding; ") +
                      (codec == "ffv1" ? "FFV1 is lossless" : "ProRes 4444 keeps full colour") +
                      " and takes neither");
    }
    OutputFormat f;
    if (codec == "h264") {
        if (r.crf == 0) {
            return Refuse(
                "--crf 0: lossless H.264 is a profile most players cannot play, and 4:2:0 loses "
                "colour anyway; write FILE.mkv for a lossless capture (FFV1), or give --crf 1 "
                "to 51");
        }
        if (r.chroma != 0 && r.chroma != 420 && r.chroma != 444) {
            return Refuse("--chroma " + std::to_string(r.chroma) + ": 420 or 444");
        }
        f = H264(extension, r.crf < 0 ? 18 : r.crf, r.chroma == 0 ? 420 : r.chroma);
    } else {
        f = codec == "ffv1" ? Ffv1() : ProRes();
    }
    SetMusicCodec(f);
    return {f, {}};
}

}  // namespace

OutputChoice ChooseOutputFormat(const OutputRequest& r) {
    const std::filesystem::path path(r.path);
    const std::string extension = Lowercase(path.extension().string());
    if (extension == ".mp4" || extension == ".mkv" || extension == ".mov") {
        return ChooseVideo(r, extension);
    }
    const bool sequence = extension == ".png";
    const bool music = extension == ".wav" || extension == ".flac";
    if (!sequence && !music) {
        return Refuse(
            "--capture " + r.path + ": cannot write " +
            (extension.empty() ? std::string("a file without extension") : extension + " files") +
            "; " + kOutputKinds);
    }
    if (!r.codec.empty() || r.crf >= 0 || r.chroma != 0) {
        return Refuse(std::string("--codec, --crf and --chroma choose a video's encoding; ") +
                      (sequence ? "PNG frames are written as they are"
                                : "the music alone is written as it is"));
    }
    OutputFormat f;
    f.extension = extension;
    if (sequence) {
        if (!std::regex_match(path.filename().string(), SequencePattern())) {
            return Refuse("--capture " + r.path +
                          ": a frame sequence needs the frame's number in its name, like "
                          "frames/show_%06d.png");
        }
        f.kind = OutputKind::FrameSequence;
        f.codec = "png";
        f.extension = ".wav";  // of the music beside the frames
    } else {
        f.kind = OutputKind::MusicOnly;
    }
    SetMusicCodec(f);
    return {f, {}};
}

std::vector<std::string> FormatOptions(const OutputFormat& format) {
    if (format.codec != "h264") return {"--codec", format.codec};
    return {"--codec",  "h264",
            "--crf",    std::to_string(format.crf),
            "--chroma", std::to_string(format.chroma)};
}

std::string SequenceFramePath(const std::string& pattern, long long number) {
    const std::filesystem::path path(pattern);
    std::smatch match;
    const std::string name = path.filename().string();
    if (!std::regex_match(name, match, SequencePattern())) return pattern;
    const int width = match[2].matched ? std::stoi(match[2].str()) : 0;
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return (path.parent_path() / (match[1].str() + digits + match[3].str())).string();
}

std::string SequenceMusicPath(const std::string& pattern) {
    const std::filesystem::path path(pattern);
    std::smatch match;
    const std::string name = path.filename().string();
    std::string stem = std::regex_match(name, match, SequencePattern()) ? match[1].str() : "";
    while (!stem.empty() && (stem.back() == '_' || stem.back() == '-' || stem.back() == '.'))
        stem.pop_back();
    return (path.parent_path() / ((stem.empty() ? "music" : stem) + ".wav")).string();
}
