// The build's packing tool: makes a release setup program carry its file set.
//
//   vellmora-pack-setup windows|posix FOLDER SETUP
//
// FOLDER holds the setup program SETUP and the set that setup installs ("windows": the eight
// files of the Windows package; "posix": the six of the other systems); SETUP is rewritten in
// place to carry those files (setup/carried_set.h). Packing an already carrying setup again
// replaces the set it carries.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "setup/carried_set.h"
#include "setup/file_set.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "windows") != 0 && std::strcmp(argv[1], "posix") != 0)) {
        std::fprintf(stderr, "usage: vellmora-pack-setup windows|posix FOLDER SETUP\n");
        return 2;
    }
    std::vector<std::string> names;
    if (std::strcmp(argv[1], "windows") == 0) names.assign(std::begin(kWindowsSetupFiles), std::end(kWindowsSetupFiles));
    else names.assign(std::begin(kPosixSetupFiles), std::end(kPosixSetupFiles));
    const std::string folder = argv[2];
    const std::string setup = folder + "/" + argv[3];
    std::string error;
    if (!writeCarryingProgram(setup, folder, names, setup, error)) {
        std::fprintf(stderr, "vellmora-pack-setup: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
