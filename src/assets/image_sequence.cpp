// Picture sequences: loading the numbered frames and the play position arithmetic. The last
// frame is bound only when a pass ends exactly on durationMs; the others share the pass evenly.
#include "assets/image_sequence.h"

#include <optional>
#include <utility>

#include "assets/image_buffer.h"
#include "assets/warning.h"

namespace {

// A JPEG file is kept when it decodes; anything else is loaded as a texture as Texture::Load
// does, with its warning and checker when it fails.
void LoadFrame(const std::string& path, SequenceFrame& frame) {
    std::optional<std::vector<std::uint8_t>> jpeg = ReadJpegFile(path.c_str());
    if (!jpeg) {
        frame.texture.Load(path.c_str());
        return;
    }
    std::string failure;
    if (!DecodeTextureJpeg(*jpeg, &failure)) {
        Warn("texture", path, failure);
        frame.texture.LoadFallback();
        return;
    }
    frame.jpeg = std::move(*jpeg);
}

}  // namespace

void PadLeftZeros(std::string& text, std::int32_t width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
}

std::string SequenceFrameFile(const char* prefix, std::int32_t index, std::int32_t digits,
                              const char* extension) {
    std::string number = std::to_string(index);
    PadLeftZeros(number, digits);
    return std::string(prefix) + number + "." + extension;
}

void ImageSequence::Load(const char* prefix, const char* extension, std::int32_t count,
                         std::int32_t digits, const std::function<void()>& frameLoaded) {
    Release();
    if (count < 0) count = 0;
    frameCount = count;
    frames = std::make_unique<SequenceFrame[]>(static_cast<std::size_t>(count));
    durationMs = 1000.0f / static_cast<float>(fps) * static_cast<float>(count);
    for (std::int32_t k = 0; k < count; ++k) {
        LoadFrame(SequenceFrameFile(prefix, k, digits, extension), frames[k]);
        if (frameLoaded) frameLoaded();
    }
}

void ImageSequence::SetFps(std::int32_t newFps) {
    durationMs = 1000.0f / static_cast<float>(newFps) * static_cast<float>(frameCount);
    fps = newFps;
}

void ImageSequence::Advance(float stepMs) {
    float t = stepMs + playedMs;
    if (durationMs >= t) {
        playedMs = t;
    } else {
        playedMs = 0.0f;
        t = 0.0f;
    }
    // Before Load (no pass length) there is only frame 0; 0/0 must not reach the conversion.
    if (durationMs > 0.0f) {
        currentFrame =
            static_cast<std::int32_t>(t * static_cast<float>(frameCount - 1) / durationMs);
    } else {
        currentFrame = 0;
    }
}

void ImageSequence::Bind() const {
    if (!frames || currentFrame < 0 || currentFrame >= frameCount) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    const SequenceFrame& frame = frames[currentFrame];
    if (frame.jpeg.empty()) {
        frame.texture.Bind();
        return;
    }
    if (shownFrame_ != currentFrame) {
        // The bytes decoded when they were loaded; they decode the same way now.
        std::optional<DecodedPicture> picture = DecodeTextureJpeg(frame.jpeg);
        if (picture) {
            shown_.Load(std::move(*picture));
        } else {
            shown_.LoadFallback();
        }
        shownFrame_ = currentFrame;
    }
    shown_.Bind();
}

void ImageSequence::Release() {
    shown_.Release();
    shownFrame_ = -1;
    if (!frames) return;
    frames.reset();  // each frame's texture releases its name
    frameCount = 0;
}
