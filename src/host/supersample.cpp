// Area filter and average of the pictures of one off-screen frame.
#include "host/supersample.h"

#include <cstddef>

// Sums the RGB samples behind each output pixel and divides once at the end, so supersampling and
// blending several pictures share one rounding. Add may run repeatedly before Take, which also
// clears the sums for the next frame; the two free functions run that cycle once on a temporary
// object.
FrameAverage::FrameAverage(int outWidth, int outHeight, int factor)
    : outWidth_(outWidth), outHeight_(outHeight), factor_(factor) {}

void FrameAverage::Add(const std::vector<std::uint8_t>& picture) {
    // Made on the first picture: a run that averages nothing holds no sums.
    if (sums_.empty()) sums_.assign(static_cast<std::size_t>(outWidth_) * outHeight_ * 3, 0);
    const std::size_t inRowBytes = static_cast<std::size_t>(outWidth_) * factor_ * 3;
    for (int inY = 0; inY < outHeight_ * factor_; ++inY) {
        const std::uint8_t* in = picture.data() + inRowBytes * static_cast<std::size_t>(inY);
        // Integer division folds factor_ input rows into one output row: with factor 2, rows 0 and
        // 1 add to row 0, rows 2 and 3 to row 1.
        std::uint16_t* out = sums_.data() + static_cast<std::size_t>(inY / factor_) * outWidth_ * 3;
        for (int x = 0; x < outWidth_; ++x, out += 3) {
            for (int s = 0; s < factor_; ++s, in += 3) {
                out[0] = static_cast<std::uint16_t>(out[0] + in[0]);
                out[1] = static_cast<std::uint16_t>(out[1] + in[1]);
                out[2] = static_cast<std::uint16_t>(out[2] + in[2]);
            }
        }
    }
    ++count_;
}

void FrameAverage::Take(std::vector<std::uint8_t>& rgb) {
    const unsigned samples = static_cast<unsigned>(count_ * factor_ * factor_);
    rgb.resize(sums_.size());
    for (std::size_t i = 0; i < sums_.size(); ++i) {
        // A sum of 10 over 4 samples gives (10 + 2) / 4 = 3. With no Add since the last Take,
        // samples is 0 and the pixel turns black.
        rgb[i] = samples ? static_cast<std::uint8_t>((sums_[i] + samples / 2) / samples) : 0;
        sums_[i] = 0;
    }
    count_ = 0;
}

std::vector<std::uint8_t> ReduceRgb(const std::vector<std::uint8_t>& picture, int width, int height,
                                    int factor) {
    FrameAverage average(width / factor, height / factor, factor);
    average.Add(picture);
    std::vector<std::uint8_t> rgb;
    average.Take(rgb);
    return rgb;
}

std::vector<std::uint8_t> AverageRgb(const std::vector<std::vector<std::uint8_t>>& pictures) {
    if (pictures.empty()) return {};
    // As pictures of one row of pixels.
    FrameAverage average(static_cast<int>(pictures[0].size() / 3), 1, 1);
    // The first picture sets the size and Add checks no lengths, so no later picture may be
    // shorter.
    for (const std::vector<std::uint8_t>& picture : pictures) average.Add(picture);
    std::vector<std::uint8_t> rgb;
    average.Take(rgb);
    return rgb;
}
