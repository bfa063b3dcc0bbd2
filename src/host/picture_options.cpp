// Puts the picture options in force once the run's GL context exists, or refuses them.
#include "host/picture_options.h"

#include <cstdio>

bool UsePictureOptions(TextureFilter filter) {
    if (!TextureFilterAvailable(filter)) {
        std::fprintf(stderr,
                     "partyplace: --filter %s: this GL has no anisotropic filtering "
                     "(GL_EXT_texture_filter_anisotropic)\n",
                     TextureFilterName(filter));
        return false;
    }
    SetTextureFilter(filter);
    return true;
}
