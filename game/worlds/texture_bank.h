// Texture banks (.t97): many textures in one file, each made an engine
// texture named after its record (the file name's root).
#pragma once

// Prints "BANK <file> ", reads the bank, creates and defines one texture per
// record, and prints a line of dashes. A bank that cannot be read or a
// damaged record is reported; the records before the damage are still
// loaded. Returns the number of textures made.
int LoadTextureBank(const char *file);
