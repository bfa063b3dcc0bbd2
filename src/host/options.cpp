// Command-line parsing with CLI11.
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <regex>
#include <system_error>

#include "host/capture/part_number.h"
#include "host/render_bench.h"

// Turns the command line into an Options record, or into an exit status when the program should
// stop. ParseOptions declares the options to CLI11, which writes plain values straight into the
// record and texts with their own syntax into local strings. After the parse the small parsers
// convert those strings, then the combinations are checked, the capture format is chosen and the
// paths in use are made absolute. ParseModeOption, ParseSizeOption and ParseTimeList only report
// failure and leave the message to BadValue, while AbsolutePath prints its own.
std::optional<platform::VideoMode> ParseModeOption(const std::string& text) {
    // The whole text must match, and the digit limits keep std::stoi from overflowing.
    // "1280x1024x24@60" fills all four groups; "1024x768@60" leaves the third unmatched.
    static const std::regex pattern(R"((\d{1,5})x(\d{1,5})(?:x(\d{1,2}))?(?:@(\d{1,3}))?)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    platform::VideoMode mode;
    mode.width = std::stoi(match[1]);
    mode.height = std::stoi(match[2]);
    // An optional group that did not take part is an empty string, on which std::stoi would throw,
    // so matched is asked first.
    mode.bitsPerPixel = match[3].matched ? std::stoi(match[3]) : 0;
    mode.refreshRate = match[4].matched ? std::stoi(match[4]) : 0;
    // Five digits reach 99999, so the pattern alone does not bound the size; each side must lie in
    // 64 to 16384, both ends included.
    if (mode.width < 64 || mode.height < 64 || mode.width > 16384 || mode.height > 16384) {
        return std::nullopt;
    }
    return mode;
}

// Works through locals and writes width and height only once both have passed, so a refused text
// leaves the caller's values as they were. Each side must lie in 16 to 8192: "1024x768" passes,
// "8x768" does not.
bool ParseSizeOption(const std::string& text, int& width, int& height) {
    static const std::regex pattern(R"((\d{1,5})x(\d{1,5}))");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return false;
    const int w = std::stoi(match[1]);
    const int h = std::stoi(match[2]);
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// Splits at commas and appends each time in the order given, so "1500,60000" adds 1500 and 60000.
// An empty item, as in "1500,,2000", fails the pattern. Times before a bad item have already been
// added by then, so the caller must give up on false.
bool ParseTimeList(const std::string& text, std::vector<std::int64_t>& times) {
    // Nine digits at most, so std::stoll cannot overflow.
    static const std::regex number(R"(\d{1,9})");
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        if (!std::regex_match(item, number)) return false;
        times.push_back(std::stoll(item));
    }
    // An empty text yields no item at all and would otherwise pass as a valid list.
    return !times.empty();
}

// Returns the exit status of a bad option, so that a caller can print the message and leave in a
// single return statement.
int BadValue(const char* option, const std::string& value, const char* expected) {
    std::fprintf(stderr, "partyplace: %s: '%s' is not %s\n", option, value.c_str(), expected);
    return 2;
}

// The path made absolute against the working folder, which the show leaves at start for its
// own; nothing after naming the reason when a relative path has no folder to be resolved in.
std::optional<std::string> AbsolutePath(const char* option, const std::string& path) {
    // With the error_code overload an unreadable working folder is reported here instead of
    // thrown.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // The normalising works on the text alone, so the file need not exist yet: in /home/u,
    // "out/../a.mp4" becomes /home/u/a.mp4.
    if (!error) return absolute.lexically_normal().string();
    std::fprintf(stderr,
                 "partyplace: %s %s: the working folder cannot be read (%s); give an "
                 "absolute path\n",
                 option, path.c_str(), error.message().c_str());
    return std::nullopt;
}

}  // namespace

// Works in stages whose order matters: declare, parse, convert the texts, check combinations,
// choose the format, resolve paths. The combination checks read converted fields such as
// shotTimesMs, so a conversion moved below them would let a forbidden pair through.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App app{
        "Partyplace: a real-time 3D show with music. Without options it asks for a "
        "display mode and plays fullscreen; Escape ends it."};
    // The version flag ends the parse with an exception, as --help does, so both leave through the
    // catch block below with status 0.
    app.set_version_flag("--version", std::string("partyplace ") + PARTYPLACE_VERSION);

    // CLI11 keeps a reference to each variable and fills it during the parse, so these locals must
    // stay in scope until then. Left empty, they mean that the option was not given.
    std::string modeText;
    app.add_option("--mode", modeText,
                   "Play in exactly this display mode and skip the mode dialog: WxH[xBPP][@HZ], "
                   "for example 1024x768 (the best depth and refresh rate of that size) or "
                   "1280x1024x24@60; a mode the display does not have is refused");
    app.add_flag("--windowed", options.windowed,
                 "Play in a window of the mode's size instead of switching the display mode "
                 "(same picture and timing)");
    app.add_option("--display", options.display,
                   "The monitor to play on, by its number or its name as --list-modes shows "
                   "them (default: the primary one, 0); the mode dialog opens on it");
    app.add_flag("--list-modes", options.listModes,
                 "List the monitors with their numbers, names and display modes, the current "
                 "mode of each marked, and exit");

    std::string shotText;
    app.add_option("--shot", shotText,
                   "Write stills of the show at these show times in milliseconds (T1,T2,...) "
                   "as OUT/shot_<ms>.png, rendered off screen with a fixed time step; no sound");
    // The Option pointer is kept where the value alone cannot tell an option that was typed from a
    // default; count() answers that after the parse.
    CLI::Option* out =
        app.add_option("--out", options.outDir, "Folder for the stills of --shot (default: .)");
    CLI::Option* capture =
        app.add_option("--capture", options.capturePath,
                       "Render the show off screen into this file, through the ffmpeg program: "
                       "FILE.mp4 (H.264, BT.709, AAC), FILE.mkv (FFV1 lossless RGB, FLAC), "
                       "FILE.mov (ProRes 4444, PCM), DIR/NAME_%06d.png (PNG frames numbered by "
                       "show frame, and the music as DIR/NAME.wav) or FILE.wav / FILE.flac (the "
                       "music of the range alone, nothing rendered); Ctrl-C ends it early with a "
                       "playable file");
    app.add_option("--from", options.fromMs,
                   "Show time in ms where the show, or --capture, starts (default 0)")
        ->check(CLI::Range(0, 100'000'000));
    app.add_option("--to", options.toMs,
                   "Show time in ms where --capture ends (default " +
                       std::to_string(kDefaultCaptureEndMs) +
                       ": the closing scroll has stood still for two seconds)")
        ->check(CLI::Range(1, 100'000'000));
    std::string sizeText;
    app.add_option("--size", sizeText,
                   "Picture size of --shot, --capture and --bench: WxH (default 1024x768 for "
                   "stills and --bench, 1280x720 for videos)");
    std::string rateText;
    CLI::Option* fps = app.add_option(
        "--fps", rateText,
        "Fixed frame rate of --shot, --capture and --bench, 1 to 240 frames a second: "
        "N, N/D or a decimal (default 60). 24000/1001, 30000/1001 and 60000/1001 "
        "may be written 23.976 (or 23.98), 29.97 and 59.94 (also 47.952, 119.88, "
        "239.76); other decimals are exact, 12.5 is 25/2. Frame k shows the show at "
        "exactly k*D/N s");
    // The range starts at 1, so a jobs value of 0 can only mean that the option was not given.
    app.add_option("--jobs", options.jobs,
                   "Processes that share a --capture, each rendering one part of it (default: "
                   "one per core when every part gets at least 20 s of video)")
        ->check(CLI::Range(1, 64));
    CLI::Option* crf = app.add_option("--crf", options.crf,
                                      "Quality of an H.264 --capture: x264's constant rate factor, "
                                      "1 (best) to 51 (default 18); for lossless, write FILE.mkv")
                           ->check(CLI::Range(0, 51));
    app.add_option("--codec", options.codec,
                   "Video codec of --capture: h264 (.mp4, .mkv, .mov), ffv1 (.mkv, lossless RGB, "
                   "the default there) or prores (.mov, ProRes 4444, the default there)");
    app.add_option("--chroma", options.chroma,
                   "Colour resolution of an H.264 --capture: 420 (default, plays everywhere) or "
                   "444 (crisp coloured edges and text; fewer players play it)");
    CLI::Option* supersample =
        app.add_option("--supersample", options.supersample,
                       "Draw each frame of --shot and --capture at N times the size in each "
                       "direction and reduce it to the size, each pixel the mean of its NxN "
                       "samples: smooth edges and steady textures, up to N*N times the render "
                       "time (default 1: off)")
            ->check(CLI::Range(1, 4));
    CLI::Option* motionBlur =
        app.add_option("--motion-blur", options.motionBlur,
                       "Make each frame of --shot and --capture the mean of K pictures of the "
                       "show at K times evenly spaced over the shutter, the last at the frame's "
                       "own time: all that moves is blurred, at K times the render time "
                       "(default 1: off)")
            ->check(CLI::Range(1, 16));
    // By the formula in the help text, 4 pictures with a shutter of 0.5 lie 0.375, 0.25, 0.125 and
    // 0 frames before the frame's own time.
    CLI::Option* shutter =
        app.add_option("--shutter", options.shutter,
                       "How long the shutter of --motion-blur is open, as a fraction of a frame "
                       "(default 0.5): picture j of K is at the frame's time minus "
                       "F*(K-1-j)/K frames")
            ->check(CLI::Range(0.0, 1.0));
    std::string filterText;
    app.add_option("--filter", filterText,
                   "How textures are sampled where they are drawn smaller than they are, in the "
                   "show, --shot, --capture and --bench: bilinear (default: the largest picture "
                   "alone, which shimmers on distant surfaces in motion), trilinear (a full chain "
                   "of mipmaps, steady and softer in the distance) or anisotropic (the chain "
                   "sampled along the slope of the surface, sharper on floors; refused where GL "
                   "has no GL_EXT_texture_filter_anisotropic)")
        ->check(CLI::IsMember({"bilinear", "trilinear", "anisotropic"}));
    // Only the number is checked here. Whether GL offers that many samples is settled by
    // UsePictureOptions, which needs a context.
    app.add_option("--msaa", options.msaa,
                   "Multisample anti-aliasing in the show, --shot, --capture and --bench: N "
                   "samples per pixel (2, 4 or 8) for a window or off-screen target where GL "
                   "offers that many, refused in one line where it does not (default: off)")
        ->check(CLI::IsMember({2, 4, 8}));
    // A capture shared by machines: parts, and the join.
    std::string partText;
    app.add_option("--part", partText,
                   "With --capture OUT: render only part K of N of the capture into OUT, a video "
                   "without sound that records the capture's settings and its frames, for "
                   "--join: K/N with K from 1 to N (the same cut on every machine); auto for a "
                   "Slurm job array (one part per task); auto/N for a Kubernetes Indexed Job of "
                   "N completions");
    // At least two paths are required, the output and one part. The output is the first element of
    // joinPaths, so the order must be kept.
    app.add_option("--join", options.joinPaths,
                   "--join OUT PART...: check that the parts made by --part are all of one "
                   "capture (same settings, every part once, every frame there) and join them "
                   "without re-encoding into OUT with the music; the parts are left as they are")
        ->expected(2, CLI::detail::expected_max_vector_size);
    std::string partFramesText;
    // An empty group name keeps an option out of the --help text while it still parses.
    app.add_option("--part-frames", partFramesText)->group("");
    app.add_option("--part-status", options.partStatusPath)->group("");
    app.add_option("--part-parent", options.partParentPid)->group("");
    app.add_flag("--stats", options.stats,
                 "On exit, print the load time by kind of content and, per scene routine, the "
                 "frames drawn with their median and 99th-percentile frame time");

    // The help text takes the count from the constant that RunBench uses, so the two cannot drift
    // apart.
    app.add_flag("--bench", options.bench,
                 "Measure the render time per frame of every scene routine off screen, with a "
                 "fixed time step: an even sample of up to " +
                     std::to_string(kBenchFramesPerRoutine) +
                     " frames of each, each finished before the next is drawn, against a frame "
                     "with nothing drawn but the clear; print the load times and per routine the "
                     "median, the 99th percentile, the median in multiples of the empty "
                     "frame's and the fragments that pass the depth test per band pixel (the "
                     "overdraw). Takes a few minutes; needs no display");
    app.add_flag("--check", options.check,
                 "Read every content file the show loads, in its load order, and print one line "
                 "for each file that is missing or malformed, then a summary; play nothing. "
                 "Exit status 0 when all is well, 1 otherwise. Needs no display");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // exit() prints the help, the version or the error message and returns CLI11's own code.
        // Codes other than 0 are folded into 2, the status of the other option errors here.
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }
    if (!modeText.empty()) {
        // A failed parse leaves the mode empty, which would otherwise mean that the dialog should
        // be shown, so it has to be refused at once.
        options.mode = ParseModeOption(modeText);
        if (!options.mode)
            return BadValue("--mode", modeText, "a mode like 1024x768 or 1024x768x24@60");
    }
    // The dereference relies on the IsMember check having run during the parse. A name added to
    // that check must also be known to ParseTextureFilter.
    if (!filterText.empty()) options.textureFilter = *ParseTextureFilter(filterText);
    if (!sizeText.empty() && !ParseSizeOption(sizeText, options.width, options.height)) {
        return BadValue("--size", sizeText, "a size like 1024x768");
    }
    // Asks for presence, not for text, so an empty --fps value is judged by ParseFrameRate instead
    // of passing as the default.
    if (fps->count() > 0) {
        std::string problem;
        const std::optional<FrameRate> rate = ParseFrameRate(rateText, problem);
        if (!rate) {
            std::fprintf(stderr, "partyplace: --fps: %s\n", problem.c_str());
            return 2;
        }
        options.rate = *rate;
    }
    if (!shotText.empty() && !ParseTimeList(shotText, options.shotTimesMs)) {
        return BadValue("--shot", shotText, "a list of milliseconds like 1500,60000");
    }
    if (!partText.empty()) {
        std::string problem;
        // std::getenv is handed over as a function, which leaves the reading of environment
        // variables to ParsePartNumber.
        const std::optional<PartNumber> part = ParsePartNumber(partText, std::getenv, problem);
        if (!part) {
            std::fprintf(stderr, "partyplace: --part: %s\n", problem.c_str());
            return 2;
        }
        if (options.capturePath.empty()) {
            std::fprintf(stderr, "partyplace: --part needs --capture OUT, the part's file\n");
            return 2;
        }
        // Even --jobs 1 is refused here, because any value above 0 means that the option was
        // typed.
        if (options.jobs > 0) {
            std::fprintf(stderr,
                         "partyplace: --part renders its part in one process; for more "
                         "processes, run more parts\n");
            return 2;
        }
        // Set only after the checks above; a partCount above 0 marks a part run in the format
        // check further down.
        options.partNumber = part->number;
        options.partCount = part->count;
    }
    if (!options.joinPaths.empty()) {
        // --part needs no test of its own: it has already required --capture, so together with
        // --join it is refused here too.
        if (!options.capturePath.empty() || !options.shotTimesMs.empty() || options.bench) {
            std::fprintf(stderr,
                         "partyplace: --join cannot be combined with --capture, --shot "
                         "or --bench\n");
            return 2;
        }
        for (std::string& path : options.joinPaths) {
            const std::optional<std::string> absolute = AbsolutePath("--join", path);
            // Status 1 instead of 2, because the working folder is at fault and not the option.
            if (!absolute) return 1;
            path = *absolute;
        }
    }
    // Twelve digits fit in 64 bits, so std::stoll cannot overflow. "1200,600" sets the first frame
    // to 1200 and the count to 600; without the option the first frame stays -1, since 0 is a real
    // frame.
    if (!partFramesText.empty()) {
        static const std::regex part(R"((\d{1,12}),(\d{1,12}))");
        std::smatch match;
        if (!std::regex_match(partFramesText, match, part) || options.partStatusPath.empty())
            return BadValue("--part-frames", partFramesText, "FIRST,COUNT with --part-status");
        options.partFirstFrame = std::stoll(match[1]);
        options.partFrameCount = std::stoll(match[2]);
    }
    // An empty name that was typed must be refused here, because the checks below read an empty
    // capturePath as no capture at all.
    if (capture->count() > 0 && options.capturePath.empty()) {
        return BadValue("--capture", options.capturePath, "a file name");
    }
    if (out->count() > 0 && options.outDir.empty()) {
        return BadValue("--out", options.outDir, "a folder");
    }
    if (!options.shotTimesMs.empty() && !options.capturePath.empty()) {
        std::fprintf(stderr, "partyplace: --shot and --capture cannot be combined\n");
        return 2;
    }
    if (options.bench && (!options.shotTimesMs.empty() || !options.capturePath.empty())) {
        std::fprintf(stderr, "partyplace: --bench cannot be combined with --shot or --capture\n");
        return 2;
    }
    // Presence counts, not value: --supersample 1 without stills or a capture is refused although
    // it changes nothing. --bench is caught as well, since it excludes both.
    const bool picturesOptions = supersample->count() + motionBlur->count() + shutter->count() > 0;
    if (picturesOptions && options.shotTimesMs.empty() && options.capturePath.empty()) {
        std::fprintf(stderr,
                     "partyplace: --supersample, --motion-blur and --shutter apply only to --shot "
                     "and --capture\n");
        return 2;
    }
    if (shutter->count() > 0 && motionBlur->count() == 0) {
        std::fprintf(stderr, "partyplace: --shutter needs --motion-blur\n");
        return 2;
    }
    // The capture's format, or its refusal before anything loads.
    if (!options.capturePath.empty()) {
        // crf holds 18 even when nobody asked for it, so -1 is passed to tell ChooseOutputFormat
        // that no quality was given.
        const OutputChoice choice =
            ChooseOutputFormat({options.capturePath, options.codec,
                                crf->count() > 0 ? options.crf : -1, options.chroma});
        if (!choice.format) {
            std::fprintf(stderr, "partyplace: %s\n", choice.refusal.c_str());
            return 2;
        }
        // A jobs value of 1 is let through, as it asks for what a frame sequence does anyway;
        // --part above is stricter.
        if (choice.format->kind == OutputKind::FrameSequence && options.jobs > 1) {
            std::fprintf(stderr,
                         "partyplace: a frame sequence is rendered in one process; "
                         "leave out --jobs\n");
            return 2;
        }
        // Needs the chosen format, so it cannot stand with the other --part checks above.
        if (choice.format->kind != OutputKind::Video && options.partCount > 0) {
            std::fprintf(stderr,
                         "partyplace: a part of a capture is a video: --part writes .mp4, .mkv "
                         "or .mov\n");
            return 2;
        }
        options.captureFormat = *choice.format;
    }
    // The show enters its own folder at start; output paths are the user's, from here. Only the
    // paths in use: a show started from a removed folder plays as from any other.
    if (!options.shotTimesMs.empty()) {
        // Without --shot the folder is left as it was given, possibly relative.
        const std::optional<std::string> outDir = AbsolutePath("--out", options.outDir);
        if (!outDir) return 1;
        options.outDir = *outDir;
    }
    if (!options.capturePath.empty()) {
        const std::optional<std::string> capturePath =
            AbsolutePath("--capture", options.capturePath);
        if (!capturePath) return 1;
        options.capturePath = *capturePath;
    }
    // No status means that the options hold together and the program should go on.
    return std::nullopt;
}
