// Entry point of the setup program. The command line is never read.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "setup/setup_wizard.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return setupWinMain(); }
#else
int main() { return setupMain(); }
#endif
