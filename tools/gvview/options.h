// The viewer's command line: "gvview [--info] [--one] [import options] FILE...".
// Words holding "=" and the import keywords written alone ("structure",
// "nolighting") are import options, handed to every import; other words
// are files.
#pragma once
#include <string>
#include <vector>

struct ViewerOptions {
    std::vector<std::string> files;
    std::string import_options;  // appended to every import command
    std::string name;            // name= given: the first model's name
    bool info = false;           // print the trees and bounds, then exit
    bool one_at_a_time = false;  // show one model at a time (else side by side)
    bool help = false;
    // --eye=X,Y,Z,P,H,R: a fixed camera at engine coordinates with angles
    // (pitch, heading, roll), as the game's craft sees a world.
    bool eye_set = false;
    float eye[6] = {0, 0, 0, 0, 0, 0};
    std::string error;           // a word that could not be used
};

ViewerOptions viewer_parse_options(int argc, char **argv);
void viewer_print_usage(FILE *out);

// Image files are shown as images, everything else is imported as a model.
bool viewer_is_image(const std::string &file);
