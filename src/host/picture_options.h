// The picture options of every run, off screen or in real time (--filter, --msaa): checked
// against the GL context the run got and put in force before the content loads, or refused with
// one line.
#pragma once

#include "assets/texture_filter.h"

// msaaSamples: the samples per pixel asked for (0: off); samplesOffered: what the run's window
// has (platform::WindowSamples) or its off-screen target can have
// (platform::MaxOffscreenSamples). Needs the run's context current and no texture loaded yet.
// False after saying on stderr that this GL cannot do what was asked.
bool UsePictureOptions(TextureFilter filter, int msaaSamples, int samplesOffered);
