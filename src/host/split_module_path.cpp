// The program's folder and file name from its full path.
#include "host/split_module_path.h"

void SplitModulePath(std::string& path, std::string& folder, std::string& fileName) {
    folder.clear();
    fileName.clear();
    const std::string::size_type separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        fileName = path;
        return;
    }
    fileName = path.substr(separator + 1);
    path.resize(separator + 1);
    folder = path;
}
