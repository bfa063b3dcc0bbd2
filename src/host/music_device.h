// The sound device and the music on it, as the show's main loop keeps them. The device is opened
// before the mode dialog; it may be missing from the start, or go away while the show plays
// (unplugged, its sound server ended or left without an output). The show then plays on
// silently on the same timing, and as soon as a device can be opened again the music comes back
// at the show's position, in step.
// Lifecycle: Open once, KeepAlive once a frame after the frame's update, Close at the end; the
// stream in use is Demo.MusicStream, null while there is none.
#pragma once

#include <cstdint>

#include "demo/timeline.h"
#include "host/music_sync.h"

class MusicDevice {
  public:
    // How often a missing device is looked for, in ms of show time: a failed attempt costs the
    // frame it is made in a few milliseconds.
    static constexpr float kRetryMs = 1000.0f;

    // Opens the device and the music, naming a missing one once on stderr. The tick reading
    // taken as the device opened (0 without one).
    std::uint64_t Open();
    void Close();
    // Notices a lost device (named on stderr, once for each loss) and closes it; without a device,
    // tries to open one every kRetryMs. When one opens after the show has started the music, the
    // music plays from where the show's clock says it is, and sync starts over from there.
    void KeepAlive(const FrameState& frame, MusicSync& sync);
    // How often a device came back while the show played.
    int Reopenings() const { return reopenings_; }

  private:
    bool OpenDevice();
    bool deviceOpen_ = false;
    float nextTryMs_ = 0.0f;
    int reopenings_ = 0;
};
