// The release manifest's address, fixed when the program is built (VELLMORA_UPDATE_MANIFEST_URL;
// empty by default, which turns update checks off). It is the only definition in this file, so
// that a program can be linked with this file compiled for another address in place of the
// library's copy: the test build of the game that updates from the loopback test server does.
#include "launcher/update.h"

#ifndef VELLMORA_UPDATE_MANIFEST_URL
#define VELLMORA_UPDATE_MANIFEST_URL ""
#endif

const std::string& updateManifestAddress() {
    static const std::string address = VELLMORA_UPDATE_MANIFEST_URL;
    return address;
}
