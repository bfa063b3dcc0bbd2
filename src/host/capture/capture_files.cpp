// A capture's lock, its work folder, and the renames that put what it made into place.
#include "host/capture/capture_files.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Guards one output file with a lock and collects a capture's files in a folder beside it, so the
// output's own path changes only by a rename. Claim has to succeed before the other methods are
// used: until then the folder's path is empty and the paths built from it point nowhere useful.
// PublishOutput moves the finished output into place, and Keep moves out whatever a failed capture
// wants to save. Everything still in the folder is deleted by the destructor, so a file to be kept
// must be moved before the object goes.
constexpr const char* kWorkFolderTag = ".capture-";
constexpr int kWorkFolderSuffixLength = 6;

// Six letters and digits, new each call.
std::string RandomSuffix() {
    static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the closing NUL: 36 symbols give a size of 37, so
    // the last index is 35.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kSymbols) - 2);
    std::string suffix;
    for (int i = 0; i < kWorkFolderSuffixLength; ++i) suffix += kSymbols[pick(random)];
    return suffix;
}

}  // namespace

CaptureFiles::CaptureFiles(std::string outputPath) : outputPath_(std::move(outputPath)) {}

CaptureFiles::~CaptureFiles() {
    if (!workFolder_.empty()) {
        std::error_code ignored;
        fs::remove_all(workFolder_, ignored);
    }
    // Last, after the folder is gone: a run that got the lock sooner would take this folder for a
    // leftover and delete it at the same time.
    lock_.Release();
}

bool CaptureFiles::Claim() {
    const std::string lockPath = outputPath_ + ".lock";
    std::string holderOrReason;
    switch (lock_.Take(lockPath, holderOrReason)) {
        case platform::OutputLock::Outcome::Taken:
            break;
        case platform::OutputLock::Outcome::Held: {
            const std::string holder =
                holderOrReason.empty() ? "another process" : "process " + holderOrReason;
            std::fprintf(stderr,
                         "partyplace: %s is being captured by another run: %s is held by %s; wait "
                         "for it to end, or capture into another file\n",
                         outputPath_.c_str(), lockPath.c_str(), holder.c_str());
            return false;
        }
        case platform::OutputLock::Outcome::Failed:
            std::fprintf(stderr, "partyplace: cannot lock %s: %s\n", lockPath.c_str(),
                         holderOrReason.c_str());
            return false;
    }
    // Needs the lock, and comes before this run makes its own folder, whose name would match the
    // same pattern.
    RemoveLeftoverFolders();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = outputPath_ + kWorkFolderTag + RandomSuffix();
        std::error_code error;
        // False without an error means that a folder of this name already exists, so the loop
        // draws another suffix; a real error ends the attempts at once.
        if (fs::create_directory(folder, error)) {
            workFolder_ = folder;
            return true;
        }
        if (error) {
            std::fprintf(stderr, "partyplace: cannot make %s: %s\n", folder.c_str(),
                         error.message().c_str());
            return false;
        }
    }
    std::fprintf(stderr, "partyplace: cannot find a free name for a folder beside %s\n",
                 outputPath_.c_str());
    return false;
}

// Holding the lock, this run is the only capture of the file: a work folder of it belongs to a
// capture that was killed (its parts end with it).
void CaptureFiles::RemoveLeftoverFolders() const {
    const fs::path output(outputPath_);
    const std::string prefix = output.filename().string() + kWorkFolderTag;
    std::error_code error;
    for (fs::directory_iterator entry(output.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Both length and prefix must fit: for out.mp4 the prefix out.mp4.capture- has 16
        // characters, so only folders with names of 22 characters are removed.
        if (name.size() != prefix.size() + kWorkFolderSuffixLength ||
            name.compare(0, prefix.size(), prefix) != 0 || !entry->is_directory(error)) {
            continue;
        }
        // Kept apart from the loop's error, so that one folder that cannot be removed does not end
        // the search for others.
        std::error_code removal;
        fs::remove_all(entry->path(), removal);
        std::fprintf(stderr, "capture: %s %s, left by a capture of this file that did not end\n",
                     removal ? "could not remove" : "removed", entry->path().c_str());
    }
}

std::string CaptureFiles::PendingOutput() const {
    return WorkPath("output" + fs::path(outputPath_).extension().string());
}

bool CaptureFiles::PublishOutput() const {
    std::error_code error;
    fs::rename(PendingOutput(), outputPath_, error);
    if (!error) return true;
    std::fprintf(stderr, "partyplace: cannot rename %s to %s: %s\n", PendingOutput().c_str(),
                 outputPath_.c_str(), error.message().c_str());
    return false;
}

// workFile is a full path, as WorkPath returns it. The suffix follows the whole output name,
// extension included: out.mp4 with .video.mp4 becomes out.mp4.video.mp4.
std::string CaptureFiles::Keep(const std::string& workFile, const std::string& suffix) const {
    const std::string kept = outputPath_ + suffix;
    std::error_code error;
    fs::rename(workFile, kept, error);
    if (!error) return kept;
    std::fprintf(stderr, "partyplace: cannot rename %s to %s: %s\n", workFile.c_str(), kept.c_str(),
                 error.message().c_str());
    return {};
}
