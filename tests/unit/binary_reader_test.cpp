// BinaryReader: typed little-endian reads, open/close bookkeeping, readers sharing a file, what
// a read past the end of the file yields, and counting the bytes left.
#include "assets/binary_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/scratch_folder.h"

namespace {

// A bound no file of these tests comes near.
constexpr std::uint64_t kAnySize = 1u << 20;

// Google Test builds a new fixture object for each test, so the folder member is constructed anew
// each time. Write takes a bare name and the bytes and returns the path that the test hands to
// Open.
class BinaryReaderTest : public ::testing::Test {
  protected:
    ScratchFolder folder;
};

TEST_F(BinaryReaderTest, TypedReadsAreLittleEndianAndUnsigned) {
    // The values lie back to back without padding: U16 at byte 0, U8 at 2, floats at 3 and 7, U32s
    // at 11 and 15, 19 bytes in total. Apart from the first, the wider values start at odd
    // offsets, so a reader that aligned its position would fail here.
    const std::string file =
        folder.Write("values.bin", {0x34, 0x12, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80,
                                    0xBF, 0x01, 0x00, 0x00, 0x80, 0x78, 0x56, 0x34, 0x12});
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str(), kAnySize));
    EXPECT_EQ(reader.ReadU16(), 0x1234u);
    EXPECT_EQ(reader.ReadU8(), 255u);
    // The bytes 00 00 80 3F form 0x3F800000, the IEEE 754 single for 1.0. The next float differs
    // in its last byte, BF, which sets the sign bit. Both values are exact, so plain equality is
    // enough.
    EXPECT_EQ(reader.ReadF32(), 1.0f);
    EXPECT_EQ(reader.ReadF32(), -1.0f);
    // The bytes 01 00 00 80 make 0x80000001. The top bit is set, so a signed read would come out
    // negative here.
    EXPECT_EQ(reader.ReadU32(), 2147483649u);
    EXPECT_EQ(reader.ReadU32(), 0x12345678u);
    // The reads add up to 2+1+4+4+4+4 = 19 bytes, exactly the file's length. Reaching the end is
    // not running short; asking for a byte beyond it is.
    EXPECT_FALSE(reader.RanShort());
}

// Typed reads and block reads must advance one common position: byte 1 goes to ReadU8, bytes 2 to
// 5 to the block, and byte 6 to ReadU8 again.
TEST_F(BinaryReaderTest, ReadBytesContinuesWhereTheLastReadStopped) {
    const std::string file = folder.Write("run.bin", {1, 2, 3, 4, 5, 6});
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str(), kAnySize));
    EXPECT_EQ(reader.ReadU8(), 1u);
    std::uint8_t middle[4] = {};
    EXPECT_TRUE(reader.ReadBytes(middle, 4));
    EXPECT_EQ(std::vector<std::uint8_t>(middle, middle + 4),
              (std::vector<std::uint8_t>{2, 3, 4, 5}));
    EXPECT_EQ(reader.ReadU8(), 6u);
    EXPECT_FALSE(reader.RanShort());
}

TEST_F(BinaryReaderTest, ShortReadGivesTheRemainingBytesThenZeros) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t expected;
    };
    // The bytes that exist fill the low end of the value and zeros stand in for the missing high
    // ones. With 11 22 33 the sum is 0x11 + 0x2200 + 0x330000 = 0x00332211.
    const Case cases[] = {
        {"three of four bytes", {0x11, 0x22, 0x33}, 0x00332211u},
        {"one of four bytes", {0xAB}, 0x000000ABu},
        {"empty file", {}, 0u},
        {"two of four bytes", {0x5A, 0xA5}, 0x0000A55Au},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows reuse one file name, so Write has to replace the previous content: bytes left
        // from a longer row would turn a short read into a full one.
        const std::string file = folder.Write("short.bin", c.bytes);
        BinaryReader reader;
        ASSERT_TRUE(reader.Open(file.c_str(), kAnySize));
        EXPECT_EQ(reader.ReadU32(), c.expected);
        EXPECT_TRUE(reader.RanShort());
        EXPECT_EQ(reader.ReadU16(), 0u);  // stays at the end
    }

    const std::string file = folder.Write("tail.bin", {7, 8});
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str(), kAnySize));
    // The filler is nonzero so that the three zeros expected at the end must have been written by
    // ReadBytes; a zeroed buffer would pass even if the rest were left untouched.
    std::uint8_t buffer[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(reader.ReadBytes(buffer, 5));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5),
              (std::vector<std::uint8_t>{7, 8, 0, 0, 0}));
    EXPECT_TRUE(reader.RanShort());
}

// A reader that was never opened behaves like one at the end of an empty file: zeros come back and
// RanShort reports it, with no crash or exception.
TEST_F(BinaryReaderTest, ReadingWithNoFileOpenYieldsZeroAndRunsShort) {
    BinaryReader reader;
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_EQ(reader.ReadF32(), 0.0f);
    EXPECT_TRUE(reader.RanShort());
}

// Close returns true when it released a file and false when none was held, which lets the test see
// the reader's state after each successful or failed Open.
TEST_F(BinaryReaderTest, OpenCloseBookkeeping) {
    const std::string first = folder.Write("first.bin", {0x01});
    const std::string second = folder.Write("second.bin", {0x02});
    BinaryReader reader;
    EXPECT_FALSE(reader.Open(folder.Path("missing.bin").c_str(), kAnySize));
    EXPECT_FALSE(reader.Close()) << "a failed open leaves the reader closed";

    ASSERT_TRUE(reader.Open(first.c_str(), kAnySize));
    ASSERT_TRUE(reader.Open(second.c_str(), kAnySize)) << "reopen closes the held file first";
    // The two files differ in their single byte, so 0x02 proves that the reader moved to the
    // second file and starts at its beginning.
    EXPECT_EQ(reader.ReadU8(), 0x02u);
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.Close()) << "second close does nothing";

    BinaryReader other;
    EXPECT_TRUE(other.Open(first.c_str(), kAnySize)) << "the reopen released the first file";
    EXPECT_TRUE(other.Close());

    // A reopen that fails still releases what was held.
    ASSERT_TRUE(reader.Open(first.c_str(), kAnySize));
    EXPECT_FALSE(reader.Open(folder.Path("missing.bin").c_str(), kAnySize));
    EXPECT_FALSE(reader.Close());
    EXPECT_TRUE(other.Open(first.c_str(), kAnySize));
}

TEST_F(BinaryReaderTest, ReadsAcrossALargeFileGiveEveryByteInOrder) {
    // Larger than any buffer a reader might read in pieces: each value must come from its own
    // place in the file, the last ones included.
    std::vector<std::uint8_t> bytes(70001);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The i / 256 term breaks the period of i * 7, which would otherwise repeat every 256
        // bytes and hide a skipped or repeated block of that size. Byte 0 is 0, while byte 256 is
        // (1792 + 1) & 0xFF = 1.
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
    }
    const std::string file = folder.Write("large.bin", bytes);
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str(), kAnySize));
    std::size_t at = 0;
    // U8, U16, U32 and a 5-byte block in turn: 12 bytes a round, so the end falls mid-round.
    while (at + 12 <= bytes.size()) {
        // ASSERT stops at the first mismatch: once the position is off, the later comparisons
        // would fail as well and bury the offset that matters.
        ASSERT_EQ(reader.ReadU8(), bytes[at]) << "at " << at;
        ASSERT_EQ(reader.ReadU16(), bytes[at + 1] | (bytes[at + 2] << 8)) << "at " << at;
        // The top byte is widened to unsigned before the shift by 24, because as an int a byte of
        // 0x80 or more would reach the sign bit.
        const std::uint32_t u32 = bytes[at + 3] | (bytes[at + 4] << 8) | (bytes[at + 5] << 16) |
                                  (static_cast<std::uint32_t>(bytes[at + 6]) << 24);
        ASSERT_EQ(reader.ReadU32(), u32) << "at " << at;
        std::uint8_t block[5];
        ASSERT_TRUE(reader.ReadBytes(block, 5));
        ASSERT_EQ(std::vector<std::uint8_t>(block, block + 5),
                  std::vector<std::uint8_t>(bytes.begin() + at + 7, bytes.begin() + at + 12));
        at += 12;
    }
    EXPECT_FALSE(reader.RanShort());
    // 5833 rounds of 12 bytes cover 69996 of the 70001 bytes.
    const std::size_t left = bytes.size() - at;  // 5
    std::uint8_t tail[8] = {};
    // Asking for 8 bytes with 5 left returns false, yet still delivers those 5 and zeros the other
    // 3.
    EXPECT_FALSE(reader.ReadBytes(tail, 8));
    EXPECT_EQ(std::vector<std::uint8_t>(tail, tail + left),
              std::vector<std::uint8_t>(bytes.begin() + at, bytes.end()));
    EXPECT_EQ(std::vector<std::uint8_t>(tail + left, tail + 8), std::vector<std::uint8_t>(3, 0));
    EXPECT_TRUE(reader.RanShort());
}

// Counting consumes the rest of the file, so a caller has to do its reads first. It leaves
// RanShort unchanged, and the next read after it runs short.
TEST_F(BinaryReaderTest, CountRemainingBytesCountsFromWhereReadingStopped) {
    struct Case {
        const char* name;
        std::size_t fileSize;
        std::uint32_t readFirst;  // bytes read with ReadBytes before counting
        std::uint64_t remaining;
        bool ranShort;  // after the first read; counting leaves it as it was
    };
    // clang-format off
    const Case cases[] = {
        {"nothing read",       10,    0,  10,   false},
        {"part read",          10,    4,  6,    false},
        {"all read",           10,    10, 0,    false},
        {"read past the end",  10,    12, 0,    true},
        {"empty file",         0,     0,  0,    false},
        {"larger than a page", 10000, 1,  9999, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            folder.Write("count.bin", std::vector<std::uint8_t>(c.fileSize, 1));
        BinaryReader reader;
        ASSERT_TRUE(reader.Open(file.c_str(), kAnySize));
        std::vector<std::uint8_t> first(c.readFirst);
        // With readFirst at 0 the vector is empty and data() may be null, so ReadBytes has to
        // accept a zero count. Such a read does not run short, not even on the empty file.
        reader.ReadBytes(first.data(), c.readFirst);
        EXPECT_EQ(reader.CountRemainingBytes(), c.remaining);
        EXPECT_EQ(reader.RanShort(), c.ranShort);
        EXPECT_EQ(reader.CountRemainingBytes(), 0u) << "counting reads the rest";
        EXPECT_EQ(reader.ReadU8(), 0u);
        EXPECT_TRUE(reader.RanShort()) << "nothing is left after counting";
    }
    BinaryReader closed;
    // With no file open the count is 0, the same answer as at the end of a file.
    EXPECT_EQ(closed.CountRemainingBytes(), 0u);
}

TEST_F(BinaryReaderTest, ReadersOfOneFileDoNotShutEachOtherOut) {
    // Two shows (or a --check beside a show) read the same content at once; a reader that is
    // still open must not make another one fail.
    const std::string file = folder.Write("shared.bin", {1, 2, 3, 4});
    BinaryReader first;
    ASSERT_TRUE(first.Open(file.c_str(), kAnySize));
    BinaryReader second;
    ASSERT_TRUE(second.Open(file.c_str(), kAnySize));
    // The second reader goes first and reads to the end; the first must still start at byte 0, so
    // the two readers keep separate positions.
    EXPECT_EQ(second.ReadU32(), 0x04030201u);
    EXPECT_EQ(first.ReadU32(), 0x04030201u);
}

}  // namespace
