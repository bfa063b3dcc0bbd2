// The viewer's controls of the real-time show: Space pauses and resumes, Left/Right seek 10 s,
// Page Up/Page Down go to the previous/next scene routine, Home to the start; --from starts
// anywhere; F3 shows the frame-time graph. A seek plays the show's updates from its start to the
// target without drawing, at the stills' fixed step, so every state is what a straight run has
// there; the music follows. Keys that arrive together (a held arrow repeating faster than a
// replay) make one seek, to where all of them lead, before the next frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo/timeline.h"
#include "demo/update_state.h"
#include "host/frame_graph.h"
#include "host/music_sync.h"

class ShowPlayer {
  public:
    // Seeking 10 s back or forward.
    static constexpr std::int64_t kSeekStepMs = 10'000;
    // How long the time line stays after a key.
    static constexpr double kTimeLineShownMs = 2'000.0;

    // Keeps the state the show starts in: made after loading, before the first frame.
    ShowPlayer();

    // Handles a player key (Space and the kPlayerKey* codes); false for the show's own keys.
    // repeat: the key is held (Space and F3 act once a press; the seek keys go on). A seek key
    // only notes where to go, from the frame on the screen or the seek still pending.
    bool HandleKey(int key, bool repeat, const FrameState& shown);
    bool SeekPending() const { return pendingTargetMs_ >= 0; }
    // Makes the seek the keys asked for and returns the frame it landed on.
    FrameState FinishSeek(MusicSync& sync);
    // Puts the show at the first frame of the stills' step at or after targetMs (clamped to the
    // show), the music at that frame's position (from the resume while paused) and returns the
    // frame.
    FrameState SeekTo(std::int64_t targetMs, MusicSync& sync);

    bool Paused() const;
    // While paused: whether the frame on the screen must be drawn again (a seek, the time line
    // shown or hidden).
    bool NeedsDraw() const;
    // Draws the time line over the frame while it is shown, and the frame-time graph while F3
    // has it on; nothing of either otherwise.
    void DrawOverlay(const FrameState& frame);
    // After each frame reached the screen: the key-to-frame time of a seek, and the frame's
    // time for the graph (not while paused, nor the first after a pause or a seek).
    void FrameShown(const FrameState& frame);

    // --stats: each seek's replay time and its key-to-frame time.
    void PrintStats(std::FILE* out) const;

  private:
    struct SeekTiming {
        std::int64_t targetMs;
        float landedMs;
        double replayMs;
        bool byKey;           // false: --from
        double keyToFrameMs;  // negative: no frame shown before the next seek
    };

    bool TimeLineVisible() const;
    void TogglePause();

    ShowUpdateState start_;
    std::int64_t pendingTargetMs_ = -1;  // -1: no seek pending
    // Where the music plays from when a pause ends after a seek; negative: where it paused.
    double resumeMusicSeconds_ = -1.0;
    std::uint64_t timeLineUntilTicks_ = 0;
    bool timeLineDrawn_ = false;
    bool drawPending_ = false;
    std::uint64_t keyTicks_ = 0;
    bool seekAwaitingFrame_ = false;
    std::vector<SeekTiming> seeks_;
    FrameGraph graph_;
    std::uint64_t lastFrameEndTicks_ = 0;  // 0: the next frame's time is not counted
};
