// BinaryReader: typed little-endian reads, open/close bookkeeping, exclusive holding, and what a
// read past the end of the file yields.
#include "assets/binary_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/scratch_folder.h"

namespace {

class BinaryReaderTest : public ::testing::Test {
  protected:
    ScratchFolder folder;
};

TEST_F(BinaryReaderTest, TypedReadsAreLittleEndianAndUnsigned) {
    const std::string file =
        folder.Write("values.bin", {0x34, 0x12, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80,
                                    0xBF, 0x01, 0x00, 0x00, 0x80, 0x78, 0x56, 0x34, 0x12});
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
    EXPECT_EQ(reader.ReadU16(), 0x1234u);
    EXPECT_EQ(reader.ReadU8(), 255u);
    EXPECT_EQ(reader.ReadF32(), 1.0f);
    EXPECT_EQ(reader.ReadF32(), -1.0f);
    EXPECT_EQ(reader.ReadU32(), 2147483649u);
    EXPECT_EQ(reader.ReadU32(), 0x12345678u);
    EXPECT_FALSE(reader.RanShort());
}

TEST_F(BinaryReaderTest, ReadBytesContinuesWhereTheLastReadStopped) {
    const std::string file = folder.Write("run.bin", {1, 2, 3, 4, 5, 6});
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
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
    const Case cases[] = {
        {"three of four bytes", {0x11, 0x22, 0x33}, 0x00332211u},
        {"one of four bytes", {0xAB}, 0x000000ABu},
        {"empty file", {}, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Write("short.bin", c.bytes);
        BinaryReader reader;
        ASSERT_TRUE(reader.Open(file.c_str()));
        EXPECT_EQ(reader.ReadU32(), c.expected);
        EXPECT_TRUE(reader.RanShort());
        EXPECT_EQ(reader.ReadU16(), 0u);  // stays at the end
    }

    const std::string file = folder.Write("tail.bin", {7, 8});
    BinaryReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
    std::uint8_t buffer[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(reader.ReadBytes(buffer, 5));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5),
              (std::vector<std::uint8_t>{7, 8, 0, 0, 0}));
    EXPECT_TRUE(reader.RanShort());
}

TEST_F(BinaryReaderTest, ReadingWithNoFileOpenYieldsZeroAndRunsShort) {
    BinaryReader reader;
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_EQ(reader.ReadF32(), 0.0f);
    EXPECT_TRUE(reader.RanShort());
}

TEST_F(BinaryReaderTest, OpenCloseBookkeeping) {
    const std::string first = folder.Write("first.bin", {0x01});
    const std::string second = folder.Write("second.bin", {0x02});
    BinaryReader reader;
    EXPECT_FALSE(reader.Open(folder.Path("missing.bin").c_str()));
    EXPECT_FALSE(reader.Close()) << "a failed open leaves the reader closed";

    ASSERT_TRUE(reader.Open(first.c_str()));
    ASSERT_TRUE(reader.Open(second.c_str())) << "reopen closes the held file first";
    EXPECT_EQ(reader.ReadU8(), 0x02u);
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.Close()) << "second close does nothing";

    BinaryReader other;
    EXPECT_TRUE(other.Open(first.c_str())) << "the reopen released the first file";
    EXPECT_TRUE(other.Close());

    // A reopen that fails still releases what was held.
    ASSERT_TRUE(reader.Open(first.c_str()));
    EXPECT_FALSE(reader.Open(folder.Path("missing.bin").c_str()));
    EXPECT_FALSE(reader.Close());
    EXPECT_TRUE(other.Open(first.c_str()));
}

TEST_F(BinaryReaderTest, HeldFileCannotBeOpenedTwice) {
    const std::string file = folder.Write("held.bin", {0x05});
    BinaryReader holder;
    ASSERT_TRUE(holder.Open(file.c_str()));
    BinaryReader second;
    EXPECT_FALSE(second.Open(file.c_str()));
    EXPECT_TRUE(second.RanShort());
    {
        BinaryReader scoped;
        holder.Close();
        EXPECT_TRUE(scoped.Open(file.c_str()));
    }  // destruction closes
    EXPECT_TRUE(second.Open(file.c_str()));
    EXPECT_EQ(second.ReadU8(), 0x05u);
}

}  // namespace
