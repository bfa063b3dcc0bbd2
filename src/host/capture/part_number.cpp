// --part K/N, and K and N from a Slurm array or a Kubernetes Indexed Job.
#include "host/capture/part_number.h"

#include <regex>

namespace {

// Turns the text of --part into a part's number and count. K/N is taken as given, without reading
// the environment. For auto, the scheduler variable that is set decides between FromSlurm and
// FromKubernetes, which read their numbers through Count and shift the scheduler's index so that
// parts start at 1. Each failure returns nothing and leaves one line in problem; success leaves
// problem untouched.
constexpr int kMostParts = 100000;

// The variable as a whole number from 0; nothing when it is not set; -1 when it is set to
// something else.
std::optional<long long> Count(const EnvironmentLookup& env, const char* name) {
    const char* value = env(name);
    if (!value) return std::nullopt;
    // Nine digits at most keep stoll and the later sums far from overflow. An empty value does not
    // match, so it gives -1 like any other bad text, not the nothing of an unset variable.
    static const std::regex number(R"(\d{1,9})");
    if (!std::regex_match(value, number)) return -1;
    return std::stoll(value);
}

// K and N from a Slurm job array. The array's tasks must run without gaps from MIN to MAX
// (--array=1-3 or 0-2, not 1-9:4), or two tasks could render the same part. wantedCount 0: any.
std::optional<PartNumber> FromSlurm(const EnvironmentLookup& env, int wantedCount,
                                    std::string& problem) {
    const auto id = Count(env, "SLURM_ARRAY_TASK_ID");
    const auto count = Count(env, "SLURM_ARRAY_TASK_COUNT");
    const auto min = Count(env, "SLURM_ARRAY_TASK_MIN");
    const auto max = Count(env, "SLURM_ARRAY_TASK_MAX");
    // Catches the -1 of Count before any arithmetic uses it. Unset variables pass here and are
    // judged next.
    for (const auto& [name, value] :
         {std::pair{"SLURM_ARRAY_TASK_ID", id}, std::pair{"SLURM_ARRAY_TASK_COUNT", count},
          std::pair{"SLURM_ARRAY_TASK_MIN", min}, std::pair{"SLURM_ARRAY_TASK_MAX", max}}) {
        if (value && *value < 0) {
            problem = std::string(name) + "='" + env(name) + "' is not a whole number";
            return std::nullopt;
        }
    }
    // id needs no test for being set: ParsePartNumber calls this only when SLURM_ARRAY_TASK_ID is
    // there.
    if (!min || (!count && !max)) {
        problem =
            "SLURM_ARRAY_TASK_ID is set, but not SLURM_ARRAY_TASK_MIN with "
            "SLURM_ARRAY_TASK_COUNT or SLURM_ARRAY_TASK_MAX";
        return std::nullopt;
    }
    // With MAX alone the size comes from the range, 0 to 2 giving 3, and the next check then holds
    // by itself.
    const long long size = count ? *count : *max - *min + 1;
    // An array of 1-9:4 runs tasks 1, 5 and 9: COUNT is 3 but the range spans 9, so it is refused.
    if (max && *max - *min + 1 != size) {
        problem = "SLURM_ARRAY_TASK_COUNT " + std::to_string(size) + " is not the tasks " +
                  std::to_string(*min) + " to " + std::to_string(*max) +
                  ": give sbatch --array=A-B, without a step or gaps";
        return std::nullopt;
    }
    // A MAX below MIN gives a size of 0 or less, and then no ID passes this test.
    if (*id < *min || *id >= *min + size || size > kMostParts) {
        problem = "SLURM_ARRAY_TASK_ID " + std::to_string(*id) + " lies outside the array's " +
                  std::to_string(*min) + " to " + std::to_string(*min + size - 1);
        return std::nullopt;
    }
    if (wantedCount > 0 && size != wantedCount) {
        problem = "the Slurm array has " + std::to_string(size) + " tasks, not " +
                  std::to_string(wantedCount);
        return std::nullopt;
    }
    // Task 2 of an array 0-2 gives 2 - 0 + 1, part 3 of 3.
    return PartNumber{static_cast<int>(*id - *min + 1), static_cast<int>(size)};
}

// K from a Kubernetes Indexed Job's completion index (from 0), N as given.
std::optional<PartNumber> FromKubernetes(const EnvironmentLookup& env, int count,
                                         std::string& problem) {
    const auto index = Count(env, "JOB_COMPLETION_INDEX");
    // The -1 for unreadable text fails here too. With N 4, index 3 becomes part 4 and index 4 is
    // refused.
    if (*index < 0 || *index >= count) {
        problem = std::string("JOB_COMPLETION_INDEX '") + env("JOB_COMPLETION_INDEX") +
                  "' is not an index from 0 to " + std::to_string(count - 1);
        return std::nullopt;
    }
    return PartNumber{static_cast<int>(*index + 1), count};
}

}  // namespace

std::optional<PartNumber> ParsePartNumber(const std::string& text, const EnvironmentLookup& env,
                                          std::string& problem) {
    // Six digits always fit an int, so stoi cannot throw; the real limit is kMostParts, tested
    // after the match.
    static const std::regex given(R"((\d{1,6})/(\d{1,6}))");
    static const std::regex automatic(R"(auto(?:/(\d{1,6}))?)");
    std::smatch match;
    if (std::regex_match(text, match, given)) {
        const int number = std::stoi(match[1]);
        const int count = std::stoi(match[2]);
        if (count < 1 || count > kMostParts || number < 1 || number > count) {
            problem = "'" + text + "' is not a part K of N with K from 1 to N";
            return std::nullopt;
        }
        return PartNumber{number, count};
    }
    if (!std::regex_match(text, match, automatic)) {
        problem = "'" + text + "' is not K/N, auto or auto/N";
        return std::nullopt;
    }
    // 0 stands for plain auto. The next check refuses auto/0, so further down 0 can only mean that
    // no N was given.
    const int count = match[1].matched ? std::stoi(match[1]) : 0;
    if (match[1].matched && (count < 1 || count > kMostParts)) {
        problem = "'" + text + "': N must be from 1 to " + std::to_string(kMostParts);
        return std::nullopt;
    }
    const bool slurm = env("SLURM_ARRAY_TASK_ID") != nullptr;
    const bool kubernetes = env("JOB_COMPLETION_INDEX") != nullptr;
    if (slurm && kubernetes) {
        problem = "both SLURM_ARRAY_TASK_ID and JOB_COMPLETION_INDEX are set: give K/N";
        return std::nullopt;
    }
    if (slurm) return FromSlurm(env, count, problem);
    // The index alone does not tell the number of parts, so plain auto falls through to the
    // message that asks for auto/N.
    if (kubernetes && count > 0) return FromKubernetes(env, count, problem);
    problem = kubernetes ? "JOB_COMPLETION_INDEX gives the part, not how many: give --part "
                           "auto/N with N the Job's completions"
                         : "neither a Slurm array task (SLURM_ARRAY_TASK_ID) nor a Kubernetes "
                           "Indexed Job (JOB_COMPLETION_INDEX) started this run: give K/N";
    return std::nullopt;
}
