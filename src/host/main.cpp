// Program entry: options first, then the show. Every failure the program foresees is reported
// where it happens; anything else that escapes is named here in one line (status 1), rather than
// ending the program with an abort.
#include <cstdio>
#include <exception>

#include "host/options.h"
#include "host/show_main.h"

int main(int argc, char** argv) {
    try {
        Options options;
        if (auto status = ParseOptions(argc, argv, options)) return *status;
        return ShowMain(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "partyplace: unexpected failure: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "partyplace: unexpected failure\n");
    }
    return 1;
}
