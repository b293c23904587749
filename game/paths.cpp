/*
 * Asks SDL for each folder, copies the returned string and frees SDL's buffer before handing back
 * the copy.
 */
#include "game/paths.h"

#include <SDL.h>

std::string preferenceFolder() {
    char* path = SDL_GetPrefPath("Vellmora", "Vellmora");
    if (!path) return "./";
    std::string folder = path;
    SDL_free(path);
    return folder;
}

std::string programFolder() {
    char* path = SDL_GetBasePath();
    if (!path) return "./";
    std::string folder = path;
    SDL_free(path);
    return folder;
}
