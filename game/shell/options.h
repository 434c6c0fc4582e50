// The command line: the option words, their effects on GameOptions, and the
// usage text.
#pragma once

// Reads the option words from argv[1] on into game.options. Every argument
// beginning with "-" is compared as a whole, case-sensitively, with the option
// words; unknown words and other arguments are ignored, later ones win. "-?"
// prints the usage text and ends the program with status 0. Returns 0.
int ParseOptions(int argc, char **argv);

// Prints the usage text on standard output and ends the program with status 0.
[[noreturn]] void PrintUsage();
