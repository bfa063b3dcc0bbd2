// Program entry: options first, then the show.
#include "host/options.h"
#include "host/show_main.h"

int main(int argc, char** argv) {
    Options options;
    if (auto status = ParseOptions(argc, argv, options)) return *status;
    return ShowMain(options);
}
