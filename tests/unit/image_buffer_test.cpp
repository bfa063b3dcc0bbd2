// Pixel-buffer helpers and picture decoding into owned buffers and bottom-up BGR bitmaps.
#include "assets/image_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "assets/warning.h"
#include "support/scratch_folder.h"
#include "support/test_pictures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stride is the row length in bytes, so a swap moves whole rows and keeps the byte order inside
// each. In the 2-byte, 3-row case, bytes 1 2 trade places with 5 6, while 3 4 is its own mirror
// and stays.
TEST(FlipRows, ReversesRowOrderAndKeepsAnOddMiddleRow) {
    struct Case {
        const char* name;
        std::uint16_t stride;
        std::uint16_t rows;
        Bytes before;
        Bytes after;
    };
    const Case cases[] = {
        {"single row unchanged", 3, 1, {1, 2, 3}, {1, 2, 3}},
        {"two rows swap", 2, 2, {1, 2, 3, 4}, {3, 4, 1, 2}},
        {"odd count keeps middle", 2, 3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {"four rows", 1, 4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"no rows", 4, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.before;
        // With no rows the vector is empty and data() may be null, so FlipRows must not touch the
        // pointer when the row count is 0.
        FlipRows(bytes.data(), c.stride, c.rows);
        EXPECT_EQ(bytes, c.after);
    }
}

TEST(SwapRedBlue, ExchangesFirstAndThirdByteOfEachPixelOnly) {
    Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The count is in pixels, not bytes: 2 covers the first six bytes and leaves 7 8 9 as they
    // are.
    SwapRedBlue(bytes.data(), 2);
    EXPECT_EQ(bytes, (Bytes{3, 2, 1, 6, 5, 4, 7, 8, 9})) << "the third pixel is outside the count";
    SwapRedBlue(bytes.data(), 0);
    EXPECT_EQ(bytes, (Bytes{3, 2, 1, 6, 5, 4, 7, 8, 9}));
}

class PictureFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink captures this, so it must not outlive the fixture; SetWarningSink hands back
        // the sink it replaces, which is kept for TearDown.
        previous = SetWarningSink([this](const Warning& w) { warnings.push_back(w); });
    }
    // TearDown also runs after a failed ASSERT in the test body, so a later test doesn't inherit a
    // sink that points at a destroyed fixture.
    void TearDown() override { SetWarningSink(previous); }

    ScratchFolder folder;
    // Collected in the order the warnings are raised, which lets a test match them to its calls by
    // index.
    std::vector<Warning> warnings;
    WarningSink previous;
};

// 3 x 2 picture, top row red/green/blue, bottom row white/black/grey.
const Bytes kTopDownRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 90, 90, 90};

// Rgb gives three bytes per pixel for every source here: grey 10 becomes 10 10 10, and alpha is
// dropped without blending, so 1 2 3 128 becomes 1 2 3. Own keeps the channel count of the source,
// except that a paletted picture comes out as its three-byte colours and not as palette indices.
TEST_F(PictureFileTest, DecodePictureGivesRgbTopRowFirstWhateverTheSourceLayout) {
    const std::string rgb = folder.Path("rgb.png");
    ASSERT_TRUE(WriteTestPicture(rgb, 3, 2, 3, kTopDownRgb));
    const std::string grey = folder.Path("grey.png");
    ASSERT_TRUE(WriteTestPicture(grey, 2, 1, 1, {10, 200}));
    const std::string rgba = folder.Path("rgba.png");
    ASSERT_TRUE(WriteTestPicture(rgba, 1, 1, 4, {1, 2, 3, 128}));
    const std::string paletted = folder.Path("paletted.png");
    // The last argument asks for a paletted file; the pixels are still passed as RGB.
    ASSERT_TRUE(WriteTestPicture(paletted, 2, 1, 3, {200, 0, 0, 0, 0, 200}, true));

    struct Case {
        std::string path;
        PixelLayout layout;
        int width, height, bytesPerPixel;
        Bytes bytes;
    };
    const Case cases[] = {
        {rgb, PixelLayout::Rgb, 3, 2, 3, kTopDownRgb},
        {rgb, PixelLayout::Own, 3, 2, 3, kTopDownRgb},
        {grey, PixelLayout::Rgb, 2, 1, 3, {10, 10, 10, 200, 200, 200}},
        {grey, PixelLayout::Own, 2, 1, 1, {10, 200}},
        {rgba, PixelLayout::Rgb, 1, 1, 3, {1, 2, 3}},
        {rgba, PixelLayout::Own, 1, 1, 4, {1, 2, 3, 128}},
        {paletted, PixelLayout::Own, 2, 1, 3, {200, 0, 0, 0, 0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.layout == PixelLayout::Rgb ? " as RGB" : " as own"));
        const auto picture = DecodePicture(c.path.c_str(), c.layout);
        // The lines below dereference the optional, which is undefined when it is empty, so a
        // failed decode has to end the test here.
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(picture->bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(picture->bytes, c.bytes);
    }
}

TEST_F(PictureFileTest, DecodePictureNamesTheReasonItFailed) {
    // The end marker right after the start marker: whole, but no picture in it.
    const std::string corrupt = folder.Write("corrupt.jpg", {0xFF, 0xD8, 0xFF, 0xD9});
    // The two bytes after the APP0 marker are its length, and 'b' 'r' reads as 0x6272, or 25202
    // bytes. Only four bytes follow, so the decoder runs out of file inside the segment.
    const std::string cut =
        folder.Write("cut.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 'b', 'r', 'o', 'k', 'e', 'n'});
    // The file exists but has no bytes, which has to be told apart from one that isn't there.
    const std::string empty = folder.Write("empty.png", {});
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {folder.Path("missing.jpg"), "missing"},
        {corrupt, "JPEG file damaged: JPEG datastream contains no image"},
        {cut, "JPEG file damaged: Premature end of JPEG file"},
        {empty, "empty or invalid file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Declared afresh for each case, so a reason left by the previous file can't satisfy the
        // comparison.
        std::string failure;
        EXPECT_FALSE(DecodePicture(c.path.c_str(), PixelLayout::Rgb, &failure).has_value());
        EXPECT_EQ(failure, c.reason);
    }
}

TEST_F(PictureFileTest, PngCutAnywhereFailsInsteadOfHanging) {
    // Without the chunk walk, a PNG cut inside its first chunks never came back from DevIL.
    const std::string whole = folder.Path("whole.png");
    ASSERT_TRUE(WriteTestPicture(whole, 16, 16, 4, Bytes(16 * 16 * 4, 77)));
    std::ifstream in(whole, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Keeps the fixed cuts of 8, 20 and 40 well inside the file and the subtractions below from
    // wrapping around.
    ASSERT_GT(bytes.size(), 60u);
    // The first 8 bytes are the PNG signature alone. 20 ends inside IHDR, after the width but
    // before the height, and 40 ends inside the header of the next chunk, since IHDR takes bytes 8
    // to 32. Taking off 12 removes exactly the closing IEND chunk, and taking off 1 leaves its
    // checksum one byte short.
    const std::size_t cuts[] = {8, 20, 40, bytes.size() / 2, bytes.size() - 12, bytes.size() - 1};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut to " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        const std::string path = folder.Write("cut.png", Bytes(bytes.begin(), bytes.begin() + cut));
        std::string failure;
        EXPECT_FALSE(DecodePicture(path.c_str(), PixelLayout::Own, &failure).has_value());
        // Matches only the fixed part of the message, so the rest may differ with the place of the
        // cut.
        EXPECT_NE(failure.find("PNG file ends"), std::string::npos) << failure;
    }
    // The uncut file has to decode, which shows that the failures above come from the cuts and not
    // from the picture.
    EXPECT_TRUE(DecodePicture(whole.c_str(), PixelLayout::Own).has_value());
}

TEST_F(PictureFileTest, JpegDamagedAnywhereFailsInsteadOfHanging) {
    // A 32x32 picture with detail in it, so that its scan data is long enough to cut inside.
    Bytes pixels;
    // The remainder is at most 250, so the cast loses nothing, and neighbouring values differ
    // enough to keep the JPEG from shrinking to almost nothing.
    for (int i = 0; i < 32 * 32 * 3; ++i) pixels.push_back(static_cast<std::uint8_t>(i * 37 % 251));
    const std::string whole = folder.Path("whole.jpg");
    ASSERT_TRUE(WriteTestPicture(whole, 32, 32, 3, pixels));
    std::ifstream in(whole, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Bytes startOfScan = {0xFF, 0xDA};
    const auto scan =
        std::search(bytes.begin(), bytes.end(), startOfScan.begin(), startOfScan.end());
    ASSERT_NE(scan, bytes.end());
    // The scan header's length is big-endian and counts its own two bytes but not the marker,
    // hence the extra 2. A three-component header has length 00 0C, so its scan data begins 14
    // bytes after the start of the marker.
    const std::ptrdiff_t scanData = scan - bytes.begin() + 2 + (scan[2] << 8 | scan[3]);
    // The last two bytes of the file are the end marker FF D9, so this is where the scan data
    // stops.
    const std::ptrdiff_t endMarker = static_cast<std::ptrdiff_t>(bytes.size()) - 2;
    // With over 100 bytes of scan data, the cuts at 10 bytes in, halfway, and 4 bytes before the
    // end all land inside it.
    ASSERT_GT(endMarker - scanData, 100);
    // Keeps the first size bytes and appends tail. An empty tail gives a plain truncation;
    // otherwise the file goes on with a broken segment right at the cut.
    const auto cut = [&bytes](std::ptrdiff_t size, Bytes tail = {}) {
        Bytes file(bytes.begin(), bytes.begin() + size);
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    // A segment that claims 511 bytes where the file ends right after its length.
    const auto pastTheEnd = [](std::uint8_t code) { return Bytes{0xFF, code, 0x01, 0xFF}; };
    // The length bytes 0x23 0x98 make 9112, but the resize stops the file at 20 bytes: the six
    // here and 14 of filler.
    Bytes appZero = {0xFF, 0xD8, 0xFF, 0xE0, 0x23, 0x98};
    appZero.resize(20, 0x41);
    std::ifstream found(PARTYPLACE_SOURCE_DIR
                        "/fuzz/corpus/picture/comment_past_the_end_after_scan.jpg",
                        std::ios::binary);
    const Bytes foundByFuzzing{std::istreambuf_iterator<char>(found),
                               std::istreambuf_iterator<char>()};
    // A stream that failed to open reads as empty, so a moved or missing corpus file is reported
    // here instead of passing as just another damaged picture.
    ASSERT_FALSE(foundByFuzzing.empty());
    struct Case {
        const char* name;
        Bytes file;
    };
    // DevIL's reader never came back from the first two, nor from a comment or APPn segment
    // running past the end anywhere after the scan header.
    const Case cases[] = {
        {"APP0 of 9112 bytes ending after the 14 the decoder reads", appZero},
        {"a segment of length 1, then a comment running past the end",
         {0xFF, 0xD8, 0x7D, 0xFF, 0xE0, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01,
          0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0xFF}},
        {"found by fuzzing: a comment after the scan running past the end", foundByFuzzing},
        {"cut inside the first marker after the start", cut(3)},
        {"cut inside the APP0 length", cut(5)},
        {"cut inside the segments after APP0", cut(30)},
        {"cut inside the scan header", cut(scan - bytes.begin() + 4)},
        {"cut inside the scan data", cut((scanData + endMarker) / 2)},
        {"cut inside the scan data, then a comment", cut(scanData + 10, pastTheEnd(0xFE))},
        {"cut inside the scan data, then APP1", cut((scanData + endMarker) / 2, pastTheEnd(0xE1))},
        {"cut inside the scan data, then a Huffman table",
         cut((scanData + endMarker) / 2, pastTheEnd(0xC4))},
        {"cut inside the scan data, then a quantisation table",
         cut(endMarker - 4, pastTheEnd(0xDB))},
        {"whole scan, then a comment instead of the end marker", cut(endMarker, pastTheEnd(0xFE))},
        {"whole scan, then APP15 instead of the end marker", cut(endMarker, pastTheEnd(0xEF))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("damaged.jpg", c.file);
        // Both layouts have to refuse the file, so that neither route to the pixels skips the
        // damage check.
        for (const PixelLayout layout : {PixelLayout::Own, PixelLayout::Rgb}) {
            std::string failure;
            EXPECT_FALSE(DecodePicture(path.c_str(), layout, &failure).has_value());
            EXPECT_NE(failure.find("JPEG file damaged: "), std::string::npos) << failure;
        }
    }
    EXPECT_TRUE(DecodePicture(whole.c_str(), PixelLayout::Own).has_value());
}

TEST_F(PictureFileTest, PictureClaimingASizeItCannotBeIsRefusedBeforeDecoding) {
    // The size fields are rewritten in place: PNG's IHDR width and height start at byte 16,
    // JPEG's frame header holds the height, then the width, after its length and precision.
    const auto withSize = [this](const std::string& name, std::uint32_t width,
                                 std::uint32_t height) {
        const std::string path = folder.Path(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // lambda that returns a path.
        EXPECT_TRUE(WriteTestPicture(path, 8, 8, 3, Bytes(8 * 8 * 3, 50)));
        std::ifstream in(path, std::ios::binary);
        Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Writes value big-endian into count bytes, highest byte first: 8193 in four bytes becomes
        // 00 00 20 01, and 9000 in two becomes 23 28.
        const auto put = [&bytes](std::size_t at, std::uint32_t value, int count) {
            for (int i = 0; i < count; ++i) {
                bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
            }
        };
        if (name.find(".png") != std::string::npos) {
            // The checksum of IHDR is not rewritten and no longer matches. The reasons expected
            // below therefore also require the size to be judged before a checksum error can end
            // the decoding.
            put(16, width, 4);
            put(20, height, 4);
        } else {
            // FF C0 starts a baseline frame header. Two marker bytes, two length bytes and one
            // precision byte put the height at offset 5 and the width at 7.
            const Bytes frameStart = {0xFF, 0xC0};
            const std::size_t at = static_cast<std::size_t>(
                std::search(bytes.begin(), bytes.end(), frameStart.begin(), frameStart.end()) -
                bytes.begin());
            put(at + 5, height, 2);
            put(at + 7, width, 2);
        }
        return folder.Write(name, bytes);
    };
    // A file of one colour compresses as far as its format can: it must still decode.
    const auto plain = [this](const std::string& name) {
        const std::string path = folder.Path(name);
        EXPECT_TRUE(WriteTestPicture(path, 1024, 1024, 3, Bytes(1024 * 1024 * 3, 50)));
        return path;
    };
    // A file of some hundred bytes that claims 8192x8192 (a PNG's compressed data holds at most
    // 1032 times its size, a JPEG spends a bit at least on each 8x8 block).
    const auto tooSmall = [&withSize](const std::string& name, const char* format) {
        // 8192 is the largest side allowed, so this claim passes the side limit and reaches the
        // check against the file size. As RGB it would need about 201 million bytes, or some
        // 195,000 even at the best PNG ratio; a JPEG has 1,048,576 blocks and needs 131,072 bytes
        // at one bit each.
        const std::string path = withSize(name, 8192, 8192);
        // The message quotes the file's size, which depends on the encoder, so it is read from the
        // rewritten file instead of being written out here.
        return std::make_pair(path, std::string(format) + " file of " +
                                        std::to_string(std::filesystem::file_size(path)) +
                                        " bytes cannot hold the 8192x8192 picture it claims");
    };
    struct Case {
        std::string path;
        std::string reason;  // empty: decodes
    };
    const auto [bigPng, bigPngReason] = tooSmall("big.png", "PNG");
    const auto [bigJpeg, bigJpegReason] = tooSmall("big.jpg", "JPEG");
    // The last three must decode. same.jpg goes through the rewriting with its true size, which
    // shows that the patching itself does no damage, and the plain pictures guard against a size
    // check that is too strict.
    const Case cases[] = {
        {withSize("wide.png", 8193, 8), "picture claims 8193x8, more than 8192 pixels a side"},
        {withSize("tall.png", 8, 100000), "picture claims 8x100000, more than 8192 pixels a side"},
        {withSize("wide.jpg", 9000, 8), "picture claims 9000x8, more than 8192 pixels a side"},
        {withSize("tall.jpg", 8, 60000), "picture claims 8x60000, more than 8192 pixels a side"},
        {bigPng, bigPngReason},
        {bigJpeg, bigJpegReason},
        {withSize("same.jpg", 8, 8), ""},
        {plain("plain.png"), ""},
        {plain("plain.jpg"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string failure;
        EXPECT_EQ(DecodePicture(c.path.c_str(), PixelLayout::Own, &failure).has_value(),
                  c.reason.empty());
        // For a picture that decodes this also requires the failure text to stay empty.
        EXPECT_EQ(failure, c.reason);
    }
}

TEST_F(PictureFileTest, LoadBitmapGivesBottomUpBgr) {
    const std::string path = folder.Path("dialog.png");
    ASSERT_TRUE(WriteTestPicture(path, 3, 2, 3, kTopDownRgb));
    const platform::Bitmap bitmap = LoadBitmap(path.c_str(), 3, 2);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.height, 2);
    // The bottom row comes first: white, black, grey, the same in either channel order. Then
    // follows the top row, where red 255 0 0 turns into 0 0 255. Rows are packed without padding,
    // 9 bytes each and 18 in all.
    EXPECT_EQ(bitmap.bgrBottomUp,
              (Bytes{255, 255, 255, 0, 0, 0, 90, 90, 90, 0, 0, 255, 0, 255, 0, 255, 0, 0}));
    EXPECT_TRUE(warnings.empty());
}

// A missing file gives a 0 x 0 bitmap with no bytes, while a picture of the wrong size is kept at
// its own size and not scaled. Each raises one warning, and neither stops the caller.
TEST_F(PictureFileTest, LoadBitmapOfAMissingOrOddPictureWarnsAndStaysUsable) {
    const platform::Bitmap missing = LoadBitmap(folder.Path("setup.jpg").c_str(), 400, 200);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    EXPECT_TRUE(missing.bgrBottomUp.empty());

    const std::string odd = folder.Path("odd.png");
    ASSERT_TRUE(WriteTestPicture(odd, 3, 2, 3, kTopDownRgb));
    const platform::Bitmap bitmap = LoadBitmap(odd.c_str(), 400, 200);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.bgrBottomUp.size(), 3u * 2u * 3u);

    // An ASSERT, since the lines below index the vector. The warnings come in load order: the
    // missing file first, then the odd one.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].subsystem, "picture");
    EXPECT_EQ(warnings[0].reason, "missing");
    EXPECT_EQ(warnings[1].file, odd);
    EXPECT_EQ(warnings[1].reason, "picture is 3x2, expected 400x200");
}

}  // namespace
