// A fresh temporary folder that is the working directory for the life of the object (for
// loaders that open files by bare name); the previous working directory comes back afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class WorkingFolder {
  public:
    WorkingFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("partyplace-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    static void WriteText(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::trunc) << text;
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
