// Splits the program's path into its folder (with the last separator) and its file name.
#pragma once

#include <string>

// path is cut right after its last '/' or '\\'; folder gets that part, fileName the rest.
// Without a separator, folder is empty and fileName is the whole path.
void SplitModulePath(std::string& path, std::string& folder, std::string& fileName);
