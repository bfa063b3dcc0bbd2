// Comparing two RGB pictures of one size, 3 bytes a pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

inline int LargestChannelDifference(const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b, std::size_t pixel) {
    int largest = 0;
    for (std::size_t c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(a[pixel * 3 + c] - b[pixel * 3 + c]));
    return largest;
}

// The pixels in which the two pictures differ at all.
inline std::vector<bool> ChangedPixels(const std::vector<std::uint8_t>& a,
                                       const std::vector<std::uint8_t>& b) {
    std::vector<bool> changed(a.size() / 3);
    for (std::size_t pixel = 0; pixel < changed.size(); ++pixel)
        changed[pixel] = LargestChannelDifference(a, b, pixel) > 0;
    return changed;
}

// Mean of the largest difference of a channel, over every pixel or only those marked in `only`.
inline double MeanLargestChannelError(const std::vector<std::uint8_t>& picture,
                                      const std::vector<std::uint8_t>& reference,
                                      const std::vector<bool>& only = {}) {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t pixel = 0; pixel < picture.size() / 3; ++pixel) {
        if (!only.empty() && !only[pixel]) continue;
        sum += LargestChannelDifference(picture, reference, pixel);
        ++count;
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}
