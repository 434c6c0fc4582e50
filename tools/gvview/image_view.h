// Looking at image files (.rgb, .rgba, .int, .inta, .3df): each image on a
// quad as large as the window allows at the image's own aspect, over a dark
// checkerboard so that transparent texels show; n/b step through the files.
#pragma once
#include <string>
#include <vector>

// Loads the images and builds the screen-space scene (application init
// routine). Returns false when no image could be read.
bool image_view_start(const std::vector<std::string> &files);
void image_view_key(int code, int value);
// Releases the images (at shutdown).
void image_view_stop();
// The --info line of an image: "image FILE WIDTH x HEIGHT components N".
bool image_print_info(FILE *out, const std::string &file);
