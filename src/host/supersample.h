// The pictures of an off-screen frame made into the one handed on: each output pixel the mean of
// its factor x factor samples (--supersample) over the count pictures of the frame's shutter
// (--motion-blur), rounded to nearest once, halves up. Pictures are RGB rows, top row first.
#pragma once

#include <cstdint>
#include <vector>

// Adds up the pictures of one frame, each factor times the output size in each direction, into
// per-channel sums at the output size; Take gives their mean and starts the next frame. 16-bit
// sums hold up to 257 samples of 255 (4 x 4 samples times 16 pictures is 256).
class FrameAverage {
  public:
    static constexpr int kMostSamples = 257;

    FrameAverage(int outWidth, int outHeight, int factor);

    // picture: (factor * outWidth) x (factor * outHeight) RGB.
    void Add(const std::vector<std::uint8_t>& picture);
    int Count() const { return count_; }
    // The mean of the pictures added since the last Take, outWidth x outHeight RGB.
    void Take(std::vector<std::uint8_t>& rgb);

  private:
    int outWidth_;
    int outHeight_;
    int factor_;
    int count_ = 0;
    std::vector<std::uint16_t> sums_;
};

// picture of width x height (both multiples of factor) reduced by factor in each direction.
std::vector<std::uint8_t> ReduceRgb(const std::vector<std::uint8_t>& picture, int width, int height,
                                    int factor);
// The mean of pictures of the same size, channel by channel.
std::vector<std::uint8_t> AverageRgb(const std::vector<std::vector<std::uint8_t>>& pictures);
