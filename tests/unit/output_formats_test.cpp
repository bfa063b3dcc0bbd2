// The capture's output formats: which name and options give which format or which refusal, the
// ffmpeg words each format brings into the two passes, part runs choosing the same first pass,
// and the names of a frame sequence's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/capture/ffmpeg_commands.h"
#include "host/capture/output_formats.h"

namespace {

// Joins the arguments with spaces so that an option and its value, such as "-crf 18", can be
// looked for as one piece of text. The borders between arguments are lost, so a match does not
// prove that the words were separate arguments.
std::string Words(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& word : command) line += word + " ";
    return line;
}

// For requests that are expected to be accepted. A refusal is recorded as a failure with its
// reason, and the caller goes on with a default format, because a function that returns a value
// cannot use ASSERT.
OutputFormat Chosen(const OutputRequest& request) {
    const OutputChoice choice = ChooseOutputFormat(request);
    EXPECT_TRUE(choice.format) << request.path << ": " << choice.refusal;
    return choice.format.value_or(OutputFormat{});
}

}  // namespace

TEST(OutputFormatTest, NameAndOptionsChooseAFormatOrOneRefusal) {
    struct Case {
        // The fields in order are path, codec, crf and chroma. The refusal cases pass -1 as crf
        // where only the chroma is under test.
        OutputRequest request;
        std::string codec;  // the format's; ignored when refused
        OutputKind kind;
        // For a frame sequence this is .wav and not .png, and for the other kinds it is the
        // extension of the requested file in small letters.
        std::string extension;
        std::string refusal;  // a part of the one line; empty: a format is chosen
    } cases[] = {
        {{"/v/show.mp4"}, "h264", OutputKind::Video, ".mp4", ""},
        {{"/v/SHOW.MP4"}, "h264", OutputKind::Video, ".mp4", ""},
        {{"/v/show.mkv"}, "ffv1", OutputKind::Video, ".mkv", ""},
        {{"/v/show.mkv", "h264", 23, 444}, "h264", OutputKind::Video, ".mkv", ""},
        {{"/v/show.mov"}, "prores", OutputKind::Video, ".mov", ""},
        {{"/v/show.mov", "h264"}, "h264", OutputKind::Video, ".mov", ""},
        {{"/v/f_%06d.png"}, "png", OutputKind::FrameSequence, ".wav", ""},
        {{"/v/%d.png"}, "png", OutputKind::FrameSequence, ".wav", ""},
        {{"/v/music.wav"}, "", OutputKind::MusicOnly, ".wav", ""},
        {{"/v/music.flac"}, "", OutputKind::MusicOnly, ".flac", ""},
        // What cannot be written.
        {{"/v/f.png"}, "", {}, "", "needs the frame's number"},
        {{"/v/f_%06d_%06d.png"}, "", {}, "", "needs the frame's number"},
        {{"/v/f_%s.png"}, "", {}, "", "needs the frame's number"},
        {{"/v/show.webm"}, "", {}, "", "cannot write .webm files; the outputs are FILE.mp4"},
        {{"/v/show"}, "", {}, "", "cannot write a file without extension"},
        {{"/v/show.mp4", "ffv1"}, "", {}, "", "--codec ffv1 is written into .mkv files, not .mp4"},
        {{"/v/show.mkv", "prores"}, "", {}, "", "--codec prores is written into .mov files"},
        {{"/v/show.mp4", "vp9"}, "", {}, "", "the codecs are h264, ffv1 and prores"},
        {{"/v/show.mp4", "", 0}, "", {}, "", "write FILE.mkv for a lossless capture"},
        {{"/v/show.mkv", "", 20}, "", {}, "", "FFV1 is lossless and takes neither"},
        {{"/v/show.mov", "", -1, 444}, "", {}, "", "ProRes 4444 keeps full colour"},
        {{"/v/show.mp4", "", -1, 422}, "", {}, "", "--chroma 422: 420 or 444"},
        {{"/v/music.wav", "h264"}, "", {}, "", "the music alone is written as it is"},
        {{"/v/f_%06d.png", "", 18}, "", {}, "", "PNG frames are written as they are"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.path + " --codec '" + c.request.codec + "' --crf " +
                     std::to_string(c.request.crf) + " --chroma " +
                     std::to_string(c.request.chroma));
        const OutputChoice choice = ChooseOutputFormat(c.request);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(choice.format);
            EXPECT_NE(choice.refusal.find(c.refusal), std::string::npos) << choice.refusal;
            // The refusal is meant to be shown as a single line, so a line break inside it counts
            // as a failure.
            EXPECT_EQ(choice.refusal.find('\n'), std::string::npos) << "one line";
            continue;
        }
        // An ASSERT because the checks below read through the optional, which must hold a format
        // by then.
        ASSERT_TRUE(choice.format) << choice.refusal;
        EXPECT_EQ(choice.format->codec, c.codec);
        EXPECT_EQ(choice.format->kind, c.kind);
        EXPECT_EQ(choice.format->extension, c.extension);
    }
}

// Formats that store YUV need the conversion and the tags to agree on bt709, or a player would
// show shifted colours. Without options the .mp4 uses 4:2:0 and crf 18; with 23 and 444 both words
// change and yuv420p has to disappear.
TEST(OutputFormatTest, EncoderConvertsAndTagsAsItsFormatSays) {
    OffscreenSettings frames;
    frames.width = 320;
    frames.height = 240;
    struct Case {
        OutputRequest request;
        // The absent words matter as much as the present ones, since a leftover from another
        // format would still give a command that looks right. The comma in "format=yuv444p," keeps
        // it from matching yuv444p10le.
        std::vector<std::string> present, absent;
    } cases[] = {
        {{"/v/a.mp4"},
         {"scale=out_color_matrix=bt709:out_range=tv", "format=yuv420p", "-colorspace bt709",
          "-color_primaries bt709", "-color_trc bt709", "-color_range tv", "libx264", "-crf 18",
          "+frag_keyframe"},
         {"yuv444p"}},
        {{"/v/a.mp4", "", 23, 444}, {"format=yuv444p,", "-crf 23"}, {"yuv420p"}},
        // Lossless: our RGB bytes as they are, no matrix.
        {{"/v/a.mkv"}, {"-c:v ffv1", "-pix_fmt bgr0", "-g 1"}, {"out_color_matrix", "-movflags"}},
        {{"/v/a.mov"},
         {"out_color_matrix=bt709", "format=yuv444p10le", "prores_ks", "-profile:v 4444",
          "-color_primaries bt709", "-frag_duration"},
         {"frag_keyframe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.path);
        const std::string line =
            Words(EncoderCommand("ffmpeg", frames, Chosen(c.request), "/w/video"));
        // Raw video carries no header, so ffmpeg must be told the pixel format, size and rate
        // before the input. The frames come through standard input, and the size has to be the one
        // in the settings.
        EXPECT_NE(line.find("-f rawvideo -pix_fmt rgb24 -s 320x240 -framerate 60/1 -i -"),
                  std::string::npos)
            << line;
        for (const std::string& word : c.present)
            EXPECT_NE(line.find(word), std::string::npos) << word << " in " << line;
        for (const std::string& word : c.absent)
            EXPECT_EQ(line.find(word), std::string::npos) << word << " in " << line;
    }
}

// A positive offset delays the music and a negative one cuts its beginning, both counted in
// samples at 44100 Hz: 0.5 s is 22050 and -2 s is 88200. That is why the filter resamples to 44100
// first. At offset 0 neither filter appears. Only the delayed .mp4 subtracts the priming, as 0.5 -
// 1024 / 48000 = 0.478667 s.
TEST(OutputFormatTest, MusicIsPlacedAsItsCodecAndContainerNeed) {
    struct Case {
        std::string path;
        double offsetSeconds;
        std::vector<std::string> present, absent;
    } cases[] = {
        // AAC's 1024 priming samples at 48 kHz play without an edit list: 21.3 ms earlier, that is
        // 0.478667 s or 21109 samples at 44100 Hz.
        {"/v/a.mp4",
         0.5,
         {"-c:a aac -b:a 192k -ar 48000", "aresample=44100,adelay=delays=21109S:all=1",
          "-movflags +faststart", "-use_editlist 0", "-c:v copy"},
         {}},
        // Playing from the first frame: the edit list skips the priming.
        {"/v/a.mp4", 0.0, {"-movflags +faststart"}, {"adelay", "atrim", "-use_editlist"}},
        {"/v/a.mp4", -2.0, {"aresample=44100,atrim=start_sample=88200,"}, {"-use_editlist"}},
        {"/v/a.mkv", 0.5, {"-c:a flac", "adelay=delays=22050S:all=1"}, {"faststart", "editlist"}},
        {"/v/a.mov", -2.0, {"-c:a pcm_s16le", "atrim=start_sample=88200,"}, {"adelay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.offsetSeconds));
        const std::string line = Words(MuxCommand("ffmpeg", Chosen({c.path}), VideoInput("/w/v"),
                                                  "/d/msx.mp3", c.offsetSeconds, 2.0, "/w/out"));
        // The finished video is the first input and is copied without encoding, so this pass
        // cannot change the picture. The explicit maps take the video from input 0 and the sound
        // from input 1.
        EXPECT_NE(line.find("-i /w/v -i /d/msx.mp3 -map 0:v -c:v copy -map 1:a"), std::string::npos)
            << line;
        for (const std::string& word : c.present)
            EXPECT_NE(line.find(word), std::string::npos) << word << " in " << line;
        for (const std::string& word : c.absent)
            EXPECT_EQ(line.find(word), std::string::npos) << word << " in " << line;
    }
    // The music alone: its only input, no video stream.
    const std::string alone =
        Words(MuxCommand("ffmpeg", Chosen({"/v/m.wav"}), {}, "/d/msx.mp3", 1.0, 2.0, "/w/o.wav"));
    // Without a video the music becomes input 0, so the map changes from 1:a to 0:a. One second of
    // delay is 44100 samples, and -t limits the output to the 2 seconds asked for.
    EXPECT_NE(alone.find("-i /d/msx.mp3 -map 0:a -c:a pcm_s16le -af "
                         "aresample=44100,adelay=delays=44100S:all=1 -t "
                         "2.000000 /w/o.wav"),
              std::string::npos)
        << alone;
}

// A part is given another path and only the options that FormatOptions writes out, yet it has to
// arrive at the same encoder words as the whole capture. Requests with defaults and with explicit
// options are both tried, because a default that was not passed on would show up only in one of
// them.
TEST(OutputFormatTest, PartRunsChooseTheSameFirstPass) {
    const OutputRequest requests[] = {{"/v/a.mp4", "", 23, 444},
                                      {"/v/a.mp4"},
                                      {"/v/a.mkv"},
                                      {"/v/a.mkv", "h264", 30},
                                      {"/v/a.mov"}};
    for (const OutputRequest& request : requests) {
        SCOPED_TRACE(request.path + " " + request.codec);
        const OutputFormat format = Chosen(request);
        // What a part run parses: its video in the work folder, the options it was given.
        OutputRequest part{"/v/a.mp4.capture-x/part1" + format.extension};
        const std::vector<std::string> options = FormatOptions(format);
        // The options come as pairs of name and value, so the loop moves by two, and i + 1 keeps
        // the value inside the list. A name not handled here is skipped, so a new option in
        // FormatOptions needs a line of its own below.
        for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
            if (options[i] == "--codec") part.codec = options[i + 1];
            if (options[i] == "--crf") part.crf = std::stoi(options[i + 1]);
            if (options[i] == "--chroma") part.chroma = std::stoi(options[i + 1]);
        }
        const OutputFormat partFormat = Chosen(part);
        // Both word lists are compared in full, including their order.
        EXPECT_EQ(partFormat.videoWords, format.videoWords);
        EXPECT_EQ(partFormat.firstPassWords, format.firstPassWords);
    }
}

// The number in the pattern is a minimum width: %03d turns 12345 into five digits and loses none.
// The music's name is what stands before the number, without the separator at its end, so
// "take.2.%d.png" gives "take.2.wav". Text after the number is dropped, and when nothing stands
// before it the name is "music.wav".
TEST(OutputFormatTest, SequenceFilesAreNumberedAndTheMusicNamedAfterThePattern) {
    struct Case {
        std::string pattern;
        long long frame;
        std::string framePath, musicPath;
    } cases[] = {
        {"/v/show_%06d.png", 6000, "/v/show_006000.png", "/v/show.wav"},
        {"/v/show-%03d.png", 12345, "/v/show-12345.png", "/v/show.wav"},
        {"/v/take.2.%d.png", 7, "/v/take.2.7.png", "/v/take.2.wav"},
        {"/v/%04d.png", 3, "/v/0003.png", "/v/music.wav"},
        {"/v/f%05d_final.png", 42, "/v/f00042_final.png", "/v/f.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SequenceFramePath(c.pattern, c.frame), c.framePath) << c.pattern;
        EXPECT_EQ(SequenceMusicPath(c.pattern), c.musicPath) << c.pattern;
    }
}
