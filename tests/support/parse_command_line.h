// The program's own option parser run on a command line given as words, for tests of options:
// its status and what it said on stderr (what it prints on stdout, --help's text, is dropped).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/options.h"

struct ParsedCommandLine {
    std::optional<int> status;  // ParseOptions' exit status; none when the program would go on
    std::string said;           // its stderr
};

// words: the arguments after the program's name.
inline ParsedCommandLine ParseCommandLine(std::vector<std::string> words, Options& options) {
    words.insert(words.begin(), "partyplace");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ParsedCommandLine parsed;
    parsed.status = ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
    testing::internal::GetCapturedStdout();
    parsed.said = testing::internal::GetCapturedStderr();
    return parsed;
}
