// The forge's command line: a part name it does not know is named, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "process.h"

namespace fs = std::filesystem;

TEST(ForgeOptionsTest, UnknownPartIsNamedWithStatusTwoAndNothingIsWritten) {
    const fs::path folder = MakeTempFolder("forge_options");
    ChildProcess forge(PARTYPLACE_FORGE,
                       {"--out", (folder / "data").string(), "--only", "music,nonsense"}, {},
                       folder);
    EXPECT_EQ(forge.Wait(std::chrono::seconds(60)), 2) << forge.Output();
    EXPECT_NE(forge.Output().find("'nonsense' is not a part"), std::string::npos) << forge.Output();
    EXPECT_FALSE(fs::exists(folder / "data/msx")) << "a part was written before the refusal";
    fs::remove_all(folder);
}
