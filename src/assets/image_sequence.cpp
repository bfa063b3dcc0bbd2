// Picture sequences: loading the numbered frames and the play position arithmetic. The last
// frame is bound only when a pass ends exactly on durationMs; the others share the pass evenly.
#include "assets/image_sequence.h"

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
    frames = std::make_unique<Texture[]>(static_cast<std::size_t>(count));
    durationMs = 1000.0f / static_cast<float>(fps) * static_cast<float>(count);
    for (std::int32_t k = 0; k < count; ++k) {
        frames[k].Load(SequenceFrameFile(prefix, k, digits, extension).c_str());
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
    if (frames && currentFrame >= 0 && currentFrame < frameCount) {
        frames[currentFrame].Bind();
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void ImageSequence::Release() {
    if (!frames) return;
    frames.reset();  // each Texture releases its name
    frameCount = 0;
}
