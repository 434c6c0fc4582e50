// Comparing a rendered picture with a reference PNG kept beside the test.
#pragma once
#include <string>
#include <vector>

// Reads the back buffer (width x height, rows top to bottom, RGBA).
std::vector<unsigned char> test_read_picture(int width, int height);

// Compares `rgba` with the reference `name` in the test's data folder:
// returns "" when every channel of every pixel is within `tolerance` (apart
// from at most `allowed_outliers` pixels), else a description of the
// difference. With VOLO_UPDATE_REFERENCES=1 the reference is (re)written
// instead. The picture is also written to build/test-pictures/ for a look.
std::string test_compare_with_reference(const std::string &data_dir, const std::string &name,
                                        const std::vector<unsigned char> &rgba, int width, int height,
                                        int tolerance, int allowed_outliers);
