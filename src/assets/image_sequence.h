// A picture animation: numbered picture files played as a looping texture. A JPEG frame is held
// as its file's bytes, checked by decoding when loaded, and decoded again into the one texture
// the sequence shows when it becomes the frame bound: the hundreds of frames of the show's
// sequences would take over 100 MB as textures, as their files take under 10 MB. Any other
// frame (a PNG; the checker of a frame that failed) is a Texture of its own.
// Lifecycle: constructed empty, Load once (telling the caller of every frame loaded, if it asks),
// SetFps, then Advance and Bind every frame; Release (or destruction) frees the frames. Times are
// milliseconds in 32-bit floats.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture.h"

struct SequenceFrame {
    std::vector<std::uint8_t> jpeg;  // a JPEG frame's file; empty for any other frame
    Texture texture;                 // any other frame's own texture
};

class ImageSequence {
  public:
    ImageSequence() = default;
    ~ImageSequence() { Release(); }
    ImageSequence(const ImageSequence&) = delete;
    ImageSequence& operator=(const ImageSequence&) = delete;

    // Frame k is the file prefix + k padded with zeros to digits characters + "." + extension,
    // relative to the working directory. Keeps playedMs and currentFrame. frameLoaded, when
    // given, is called after each frame, also one that failed to load.
    void Load(const char* prefix, const char* extension, std::int32_t frameCount,
              std::int32_t digits, const std::function<void()>& frameLoaded = {});
    // Rescales the pass to the new rate; playedMs is kept, so the frame shown may jump.
    void SetFps(std::int32_t fps);
    // Moves the play position on; a step past the end of the pass starts the next pass at 0,
    // dropping the rest of the step.
    void Advance(float stepMs);
    // Binds the current frame's texture (name 0 when there is none), after decoding it when it
    // is a JPEG frame other than the one shown last; does not enable texturing.
    void Bind() const;
    void Release();

    std::unique_ptr<SequenceFrame[]> frames;  // frameCount frames in order; null before Load
    std::int32_t frameCount = 0;
    std::int32_t currentFrame = 0;
    std::int32_t fps = 30;
    float durationMs = 0.0f;  // one pass: 1000 / fps * frameCount
    float playedMs = 0.0f;    // 0 <= playedMs <= durationMs

  private:
    // The texture JPEG frames are decoded into, and the frame it holds (-1: none).
    mutable Texture shown_;
    mutable std::int32_t shownFrame_ = -1;
};

// The file of frame index: prefix + index padded with zeros to digits characters + "." +
// extension ("data/image_anims/zelbra/zelbra_" 7, 3 digits, "jpg" -> ".../zelbra_007.jpg").
std::string SequenceFrameFile(const char* prefix, std::int32_t index, std::int32_t digits,
                              const char* extension);

// Right-aligns text in width characters with '0' in front ("7" -> "007"). Text already as wide
// or wider stays as it is.
void PadLeftZeros(std::string& text, std::int32_t width);
