// DevIL start-up and readable failure texts, shared by everything that decodes pictures
// (textures, the mode dialog's picture, the loading screen).
#pragma once

#include <string>

// Calls ilInit the first time it is called in the process; later calls do nothing.
void StartDevIL();

// Pops every pending DevIL error and returns a short text for the first one, e.g.
// "could not open file"; "unknown error" when none was pending.
std::string TakeDevILError();
