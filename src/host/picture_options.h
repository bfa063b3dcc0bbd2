// The picture options of every run, off screen or in real time (--filter): checked against the
// GL context the run got and put in force before the content loads, or refused with one line.
#pragma once

#include "assets/texture_filter.h"

// Needs the run's context current and no texture loaded yet. False after saying on stderr that
// this GL cannot do what was asked.
bool UsePictureOptions(TextureFilter filter);
