// What a capture tells the user: helper programs' failures in their own last words, the videos
// kept when a capture fails (checked by decoding them), and the progress line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/capture_files.h"
#include "host/frame_rate.h"
#include "platform/platform.h"

// The last lines of a helper program's output that are not empty, at most count of them.
std::vector<std::string> LastLines(const std::string& output, std::size_t count);

// "status 1", or "ended by signal 15" for a program a signal ended (ChildInput's 128 + N).
std::string HowItEnded(int status);

// One failure of a helper program: what failed, how it ended, whether it found the disk full,
// and its last lines, which say why.
void ReportProgramFailure(const std::string& what, int status, const std::string& output);

// The video frames a player decodes from the file; nothing when ffprobe is missing. 0 for a
// file that is not playable (no index, no frame). Decoded, not counted from the index: a video
// its encoder did not finish may end inside a frame.
std::optional<std::int64_t> PlayableFrames(const std::string& video);

// A video of the work folder to keep when a capture fails: what to call it, and the show's frame
// it starts with.
struct KeptVideo {
    std::string name;
    std::string path;
    std::int64_t firstFrame = 0;
};

// Moves the video out beside the output as FILE + suffix when a player can read it, and says
// what it holds; otherwise says it was removed (with the work folder). False when nothing was
// kept. Its frames are always decoded: an encoder that met a full disk may still end with
// status 0, its file broken.
bool KeepPlayable(const CaptureFiles& files, const KeptVideo& video, const std::string& suffix,
                  const FrameRate& rate);

// Says that the work folder is going, with whatever the capture did not keep in it.
void ReportWorkFolderRemoved(const CaptureFiles& files);

// "capture: frame 120 of 600, 31.2 frames/s, 15 s left", redrawn in place.
class ProgressLine {
  public:
    explicit ProgressLine(std::int64_t frameCount) : frameCount_(frameCount) {}

    void Show(std::int64_t written) {
        if (written == 0 || written == shown_) return;  // loading is not encoding
        const std::uint64_t now = platform::ReadTicks();
        if (startTicks_ == 0) startTicks_ = now;
        if (now - lastReport_ <= platform::kTicksPerSecond / 2 && written != frameCount_) return;
        lastReport_ = now;
        shown_ = written;
        const double seconds =
            startTicks_ ? static_cast<double>(now - startTicks_) / platform::kTicksPerSecond : 0.0;
        const double fps = seconds > 0.0 ? written / seconds : 0.0;
        const double left = fps > 0.0 ? (frameCount_ - written) / fps : 0.0;
        std::fprintf(stderr, "\rcapture: frame %lld of %lld, %.1f frames/s, %.0f s left   ",
                     static_cast<long long>(written), static_cast<long long>(frameCount_), fps,
                     left);
    }

  private:
    std::int64_t frameCount_;
    std::uint64_t startTicks_ = 0;
    std::uint64_t lastReport_ = 0;
    std::int64_t shown_ = 0;
};
