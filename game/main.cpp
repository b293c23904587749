// The game program: both the console and the GUI entry point run gameMain; the command line is
// not read.
#include <SDL.h>

#include "game/game_main.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    return gameMain();
}
