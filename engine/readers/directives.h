// Comment directives of OpenFlight nodes: lines of a node's comment that
// begin with "#" and tell the reader what to do with the node. Known:
// "#articulate" (and "#dof_articulate", which the reader writes for
// degree-of-freedom records), "#alpha_method", "#geometry", "#outline",
// "#real3d", "#composition", "#text" and "#lts_pulses".
//
// "#articulate" takes keywords, each followed by a triple of floats written
// "keyword=(x, y, z)", "keyword (x, y, z)" or "keyword x y z", in the file's
// coordinates and units:
//   position             the articulation frame's origin (the pivot)
//   xaxis yaxis zaxis    the frame's axes (file axes when absent)
//   pos_min pos_max pos_init pos_inc      translation along the frame axes
//   rotx_minmax roty_minmax rotz_minmax   rotation limits about the frame's
//                        x, y and z axes in degrees: minimum, maximum (the
//                        third value is not used)
//   rot_init rot_inc     rotation about x, y, z in degrees
//   scale_min scale_max scale_init scale_inc
// A keyword that is given turns the matching limits on.
#pragma once
#include <string>

struct FltDirectiveArticulation {
    bool present = false;
    bool has_position = false, has_axes = false;
    bool has_pos_min = false, has_pos_max = false, has_rot[3] = {false, false, false};
    bool has_scale_min = false, has_scale_max = false;
    double position[3] = {0, 0, 0};
    double axis[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double pos_min[3] = {0, 0, 0}, pos_max[3] = {0, 0, 0}, pos_init[3] = {0, 0, 0}, pos_inc[3] = {0, 0, 0};
    double rot_min[3] = {0, 0, 0}, rot_max[3] = {0, 0, 0};  // degrees, about x, y, z
    double rot_init[3] = {0, 0, 0}, rot_inc[3] = {0, 0, 0};
    double scale_min[3] = {1, 1, 1}, scale_max[3] = {1, 1, 1}, scale_init[3] = {1, 1, 1}, scale_inc[3] = {0, 0, 0};
};

struct FltDirectives {
    FltDirectiveArticulation articulation;
    int alpha_method = 0;    // GV_ImpAlphaMethod, 0 = not given
    bool geometry = false;   // the node's faces are terrain faces
    bool outline = false;    // the node's faces are drawn as outlines
};

// Applies the directives found in `comment` (a node's comment text) to `out`,
// printing the "mgl_link: ..." messages for errors; `node` names the node in
// them. With nl_break, a line break ends a directive; otherwise a directive
// runs to the next "#" word. Returns the number of errors.
int flt_parse_directives(const std::string &comment, const std::string &node, bool nl_break, FltDirectives *out);

// The "#dof_articulate" text for a degree-of-freedom record's frame and
// limits (see FltDof in formats/openflight.h).
struct FltDof;
std::string flt_dof_directive(const FltDof &dof);
