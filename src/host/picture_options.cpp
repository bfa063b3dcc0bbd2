// Puts the picture options in force once the run's GL context exists, or refuses them.
#include "host/picture_options.h"

#include <cstdio>

bool UsePictureOptions(TextureFilter filter, int msaaSamples, int samplesOffered) {
    if (!TextureFilterAvailable(filter)) {
        std::fprintf(stderr,
                     "partyplace: --filter %s: this GL has no anisotropic filtering "
                     "(GL_EXT_texture_filter_anisotropic)\n",
                     TextureFilterName(filter));
        return false;
    }
    // GL may give more samples than asked for, never fewer.
    if (msaaSamples > 1 && samplesOffered < msaaSamples) {
        if (samplesOffered > 1) {
            std::fprintf(stderr, "partyplace: --msaa %d: this GL offers at most %d samples\n",
                         msaaSamples, samplesOffered);
        } else {
            std::fprintf(stderr, "partyplace: --msaa %d: this GL offers no multisampling here\n",
                         msaaSamples);
        }
        return false;
    }
    SetTextureFilter(filter);
    return true;
}
