// OpenSceneGraph as a test peer: runs osgconv and counts what it built.
#pragma once
#include <string>

// True when osgconv is on the path.
bool osgconv_available();

// Converts `input` into the .osgt text of OpenSceneGraph's scene graph
// (osgconv with `options`, run in the input's directory). Returns false when
// osgconv fails; `log` gets its output.
bool osgconv_to_osgt(const std::string &input, const std::string &options, std::string *osgt, std::string *log);

// Triangles of the primitive sets in an .osgt text (DrawArrays and
// DrawElements of every triangle and quad mode).
long osgt_triangles(const std::string &osgt);
