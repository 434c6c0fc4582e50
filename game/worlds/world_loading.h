// What the world loaders share: entering a data directory (fatal when it is
// missing), issuing import requests, loading a texture file under a name,
// and releasing definitions by name.
#pragma once

// Makes `dir` the working directory; when that fails the program ends
// through FatalError naming `loader`.
void EnterDataDirectory(const char *dir, const char *loader);
// Executes one command text of the command language (an import request);
// the engine reports what fails.
void Issue(const char *command);
// Creates the texture `name` from `file` (found by the texture search) and
// defines it.
void LoadNamedTexture(const char *name, const char *file);
// Frees the first definition of each name that exists.
void FreeDefinitions(const char *const *names, int count);
template <int N>
void FreeDefinitions(const char *const (&names)[N])
{
    FreeDefinitions(names, N);
}
