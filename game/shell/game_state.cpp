// The shared game record, with the values the program starts with.
#include "game/shell/game_state.h"

GameState game;
