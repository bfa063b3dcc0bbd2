// The off-screen target's read-back with pictures in flight gives, in order, exactly the pixels a
// plain glReadPixels gives, whether it goes through pixel buffer objects or not; later drawing
// does not reach a picture already started.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gl_fixture.h"

namespace {

// Odd sizes: rows of 3 * 67 bytes are not 4-byte aligned.
constexpr int kWidth = 67;
constexpr int kHeight = 41;

// Fills the bound target with noise from seed, bottom row first as glDrawPixels takes it.
void DrawNoise(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(random());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(-1.0f, -1.0f);  // identity matrices: the bottom-left pixel
    glDrawPixels(kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

class OffscreenReadTest : public GLTest {
  protected:
    int TargetWidth() const override { return kWidth; }
    int TargetHeight() const override { return kHeight; }
};

}  // namespace

TEST_F(OffscreenReadTest, PicturesInFlightComeOutInOrderAsPlainReadsSeeThem) {
    for (const bool pixelBuffers : {true, false}) {
        SCOPED_TRACE(pixelBuffers ? "pixel buffer objects" : "plain reads");
        platform::OffscreenTarget target;
        ASSERT_TRUE(target.Create(kWidth, kHeight, pixelBuffers));
        // Mesa offers pixel buffer objects on every driver it has; without them this test would
        // not look at the asynchronous path at all.
        ASSERT_EQ(target.UsesPixelBuffers(), pixelBuffers);
        glViewport(0, 0, kWidth, kHeight);

        // Three pictures through two slots: the ring wraps, and each picture is drawn over by
        // the next one before its read is finished.
        std::vector<std::vector<std::uint8_t>> expected;
        std::vector<std::vector<std::uint8_t>> read;
        std::vector<std::uint8_t> rgb;
        for (unsigned picture = 0; picture < 3; ++picture) {
            DrawNoise(picture + 1);
            expected.emplace_back();
            target.ReadPixels(expected.back());
            target.StartRead();
            if (target.ReadsPending() == platform::OffscreenTarget::kReadsInFlight) {
                ASSERT_TRUE(target.FinishRead(rgb));
                read.push_back(rgb);
            }
        }
        while (target.ReadsPending() > 0) {
            ASSERT_TRUE(target.FinishRead(rgb));
            read.push_back(rgb);
        }
        EXPECT_FALSE(target.FinishRead(rgb)) << "nothing left in flight";
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
            EXPECT_TRUE(read[i] == expected[i]) << "picture " << i;
        }
        EXPECT_NE(expected[0], expected[1]) << "the pictures must differ to tell them apart";
    }
}
