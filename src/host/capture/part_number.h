// Which part of how many a --part run captures: given as K/N (K from 1 to N), or taken from the
// job scheduler that started it: a Slurm job array (--part auto) or a Kubernetes Indexed Job
// (--part auto/N, N the Job's completions).
#pragma once

#include <functional>
#include <optional>
#include <string>

struct PartNumber {
    int number = 0;  // K, from 1
    int count = 0;   // N
};

// Reads an environment variable: its value, or null when it is not set (getenv).
using EnvironmentLookup = std::function<const char*(const char*)>;

// Parses the text of --part: "K/N", "auto" (a Slurm array: SLURM_ARRAY_TASK_ID, and the array's
// size from SLURM_ARRAY_TASK_COUNT or SLURM_ARRAY_TASK_MIN/MAX; task MIN is part 1) or "auto/N"
// (JOB_COMPLETION_INDEX, from 0, is part index + 1; or a Slurm array of N tasks). Nothing after
// setting problem to one line that says what is wrong, without the option's name.
std::optional<PartNumber> ParsePartNumber(const std::string& text, const EnvironmentLookup& env,
                                          std::string& problem);
