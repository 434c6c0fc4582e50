// Single-precision math helpers, vectors of 3 floats and matrices in the
// row-vector convention: a point p goes through matrix m as p x m, so the
// translation sits in row 3 of a 4x4 matrix (16 floats, row after row).
#pragma once

// Float math in single precision. GV_asin clamps its argument to -1..1, so a
// value that rounding pushed just outside gives +-pi/2 instead of NaN.
float GV_asin(float x);
float GV_atan2(float y, float x);
float GV_sin(float x);
float GV_cos(float x);
float GV_exp(float x);

// out = in / |in|. A zero vector leaves out unchanged and returns -1.
int GV_vec_normalize(const float in[3], float out[3]);
// Plane through three points: out = (a, b, c, d) with a x + b y + c z + d = 0,
// (a, b, c) the unit normal of (p1 - p0) x (p2 - p0). Points on one line
// leave out unchanged and return -1.
int GV_vec_plane(float out[4], const float p0[3], const float p1[3], const float p2[3]);
// Rotation matrix (3x3, rows) of the Euler triple (pitch about x, heading
// about y, roll about z); the same rotation as an instance's local matrix.
int GV_mat_from_rotation(const float angles[3], float m[9]);
// out = v x m for a 3x3 matrix.
int GV_mat_transform_vector(const float v[3], const float m[9], float out[3]);
// out = p x m including the translation row of a 4x4 matrix.
int GV_mat_transform_point(const float p[3], const float m[16], float out[3]);

// --- Engine-internal helpers ------------------------------------------------

void GVI_mat4_identity(float m[16]);
// The local matrix of a transform: scale, then rotation, then translation.
void GVI_mat4_from_transform(const float position[3], const float rotation[3], const float scale[3],
                             float m[16]);
// out = a x b: a point goes through a first, then through b. out may alias.
void GVI_mat4_multiply(const float a[16], const float b[16], float out[16]);
// Inverse of an affine matrix (row vectors; any invertible 3x3 part, so
// scaled and sheared transforms too). Returns 0, or -1 for a singular
// matrix (out is then the identity).
int GVI_mat4_affine_inverse(const float m[16], float out[16]);
// Position and Euler rotation of a matrix built by GVI_mat4_from_transform
// (scale, even non-uniform, is divided out of the rows first).
void GVI_mat4_decompose(const float m[16], float position[3], float rotation[3]);

// Boxes are 6 floats: minimum x, maximum x, minimum y, maximum y, minimum z,
// maximum z. The axis-aligned box around the transformed box `in`.
void GVI_box_transform(const float in[6], const float m[16], float out[6]);
// Grows box to hold other.
void GVI_box_merge(float box[6], const float other[6]);
