/*
 * Implements float vector, plane, rotation, 4x4 matrix and box helpers in the row-vector
 * convention. rotation_rows is the one place that builds a rotation from pitch, heading and roll.
 * GV_mat_from_rotation and GVI_mat4_from_transform both use it, and GVI_mat4_decompose reads the
 * same row layout back to recover the angles. Results are written into caller arrays, and no
 * function keeps state.
 */
#include "engine/core/gvmath.h"

#include <cmath>
#include <cstring>

float GV_asin(float x)
{
    // Clamping keeps a value that rounding pushed just past 1 from turning into NaN.
    if (x > 1.0f) x = 1.0f;
    if (x < -1.0f) x = -1.0f;
    return asinf(x);
}
float GV_atan2(float y, float x) { return atan2f(y, x); }
float GV_sin(float x) { return sinf(x); }
float GV_cos(float x) { return cosf(x); }
float GV_exp(float x) { return expf(x); }

int GV_vec_normalize(const float in[3], float out[3])
{
    if (!in || !out) return -1;
    float length = sqrtf(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    // Only an exactly zero length is refused; out is not touched on failure.
    if (length == 0.0f) return -1;
    float inv = 1.0f / length;
    out[0] = in[0] * inv;
    out[1] = in[1] * inv;
    out[2] = in[2] * inv;
    return 0;
}

int GV_vec_plane(float out[4], const float p0[3], const float p1[3], const float p2[3])
{
    if (!out || !p0 || !p1 || !p2) return -1;
    float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // n is the cross product a x b. Collinear points make n zero, and the failed normalize leaves
    // out unchanged.
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    float unit[3];
    if (GV_vec_normalize(n, unit) != 0) return -1;
    out[0] = unit[0];
    out[1] = unit[1];
    out[2] = unit[2];
    // d makes p0 satisfy the equation. For p0 = (0,0,0), p1 = (1,0,0) and p2 = (0,1,0), the normal
    // is (0,0,1) and d = 0, which is the plane z = 0.
    out[3] = -(unit[0] * p0[0] + unit[1] * p0[1] + unit[2] * p0[2]);
    return 0;
}

namespace {
// Rows of the rotation for P = pitch (x), H = heading (y), R = roll (z).
void rotation_rows(const float angles[3], float r0[3], float r1[3], float r2[3])
{
    float sP = sinf(angles[0]), cP = cosf(angles[0]);
    float sH = sinf(angles[1]), cH = cosf(angles[1]);
    float sR = sinf(angles[2]), cR = cosf(angles[2]);
    // All-zero angles give the identity rows. Row r2 is (cP sH, -sP, cP cH), the layout
    // GVI_mat4_decompose reads back.
    r0[0] = cR * cH + sP * sH * sR;
    r0[1] = cP * sR;
    r0[2] = sP * sR * cH - sH * cR;
    r1[0] = sH * sP * cR - cH * sR;
    r1[1] = cP * cR;
    r1[2] = sH * sR + sP * cR * cH;
    r2[0] = cP * sH;
    r2[1] = -sP;
    r2[2] = cP * cH;
}
} // namespace

int GV_mat_from_rotation(const float angles[3], float m[9])
{
    if (!angles || !m) return -1;
    rotation_rows(angles, m, m + 3, m + 6);
    return 0;
}

int GV_mat_transform_vector(const float v[3], const float m[9], float out[3])
{
    if (!v || !m || !out) return -1;
    float x = v[0], y = v[1], z = v[2];
    // out[j] sums v[i] * m[i*3 + j], which is the row vector times the matrix.
    out[0] = x * m[0] + y * m[3] + z * m[6];
    out[1] = x * m[1] + y * m[4] + z * m[7];
    out[2] = x * m[2] + y * m[5] + z * m[8];
    return 0;
}

int GV_mat_transform_point(const float p[3], const float m[16], float out[3])
{
    if (!p || !m || !out) return -1;
    float x = p[0], y = p[1], z = p[2];
    // Column 3 is never read and there is no division by w, so this suits affine matrices only.
    out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
    out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
    out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
    return 0;
}

void GVI_mat4_identity(float m[16])
{
    memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void GVI_mat4_from_transform(const float position[3], const float rotation[3], const float scale[3],
                             float m[16])
{
    float r[3][3];
    rotation_rows(rotation, r[0], r[1], r[2]);
    for (int row = 0; row < 3; row++) {
        // Scaling row i by scale[i] applies the scale along the local axes before the rotation, as
        // p x S x R does in the row-vector convention.
        m[row * 4 + 0] = scale[row] * r[row][0];
        m[row * 4 + 1] = scale[row] * r[row][1];
        m[row * 4 + 2] = scale[row] * r[row][2];
        m[row * 4 + 3] = 0.0f;
    }
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
}

void GVI_mat4_multiply(const float a[16], const float b[16], float out[16])
{
    float t[16];
    for (int i = 0; i < 4; i++) {
        const float *ar = a + i * 4;
        for (int j = 0; j < 4; j++)
            t[i * 4 + j] = ar[0] * b[j] + ar[1] * b[4 + j] + ar[2] * b[8 + j] + ar[3] * b[12 + j];
    }
    // Working in t and copying at the end lets out be the same array as a or b.
    memcpy(out, t, sizeof t);
}

int GVI_mat4_affine_inverse(const float m[16], float out[16])
{
    // Rows 0..2 hold the 3x3 part, row 3 the translation.
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    // The determinant of the 3x3 part; below 1e-30 in magnitude the matrix counts as singular.
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (std::fabs(det) < 1e-30f) {
        GVI_mat4_identity(out);
        return -1;
    }
    float s = 1.0f / det;
    // The adjugate divided by the determinant, laid out row after row as the inverse of the 3x3
    // part.
    float r[9] = {(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s,
                  (f * g - d * i) * s, (a * i - c * g) * s, (c * d - a * f) * s,
                  (d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s};
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) out[row * 4 + col] = r[row * 3 + col];
        out[row * 4 + 3] = 0.0f;
    }
    for (int col = 0; col < 3; col++)
        out[12 + col] = -(m[12] * r[col] + m[13] * r[3 + col] + m[14] * r[6 + col]);
    out[15] = 1.0f;
    return 0;
}

void GVI_mat4_decompose(const float m[16], float position[3], float rotation[3])
{
    position[0] = m[12];
    position[1] = m[13];
    position[2] = m[14];
    // Unit rows: rows 0..2 are the rotation rows times the scale of that axis.
    float r[3][3];
    for (int row = 0; row < 3; row++) {
        const float *src = m + row * 4;
        float length = sqrtf(src[0] * src[0] + src[1] * src[1] + src[2] * src[2]);
        // A zero-length row gives zeros instead of a division by zero.
        float inv = length > 0.0f ? 1.0f / length : 0.0f;
        r[row][0] = src[0] * inv;
        r[row][1] = src[1] * inv;
        r[row][2] = src[2] * inv;
    }
    // Row 2 is (cP sH, -sP, cP cH); rows 0 and 1 carry cP sR and cP cR.
    float pitch = GV_asin(-r[2][1]);
    float cP = cosf(pitch);
    if (cP > 1e-6f) {
        rotation[0] = pitch;
        rotation[1] = atan2f(r[2][0], r[2][2]);
        rotation[2] = atan2f(r[0][1], r[1][1]);
    } else {
        // Looking straight up or down: heading and roll turn about the same
        // axis, so the roll is taken as 0 and row 0 = (cH, 0, -sH) gives H.
        rotation[0] = pitch;
        rotation[1] = atan2f(-r[0][2], r[0][0]);
        rotation[2] = 0.0f;
    }
}

void GVI_box_transform(const float in[6], const float m[16], float out[6])
{
    // Each output axis starts at the translation and adds, for every input
    // axis, the smaller and larger of the two scaled extremes.
    float lo[3] = {m[12], m[13], m[14]};
    float hi[3] = {m[12], m[13], m[14]};
    for (int i = 0; i < 3; i++) {
        float mn = in[i * 2], mx = in[i * 2 + 1];
        for (int j = 0; j < 3; j++) {
            // Taking the smaller and larger of the two products per entry keeps the box tight
            // under negative entries. Scaling x by -2 maps x in [1,3] to lo += -6 and hi += -2.
            float a = m[i * 4 + j] * mn, b = m[i * 4 + j] * mx;
            if (a < b) {
                lo[j] += a;
                hi[j] += b;
            } else {
                lo[j] += b;
                hi[j] += a;
            }
        }
    }
    for (int j = 0; j < 3; j++) {
        out[j * 2] = lo[j];
        out[j * 2 + 1] = hi[j];
    }
}

void GVI_box_merge(float box[6], const float other[6])
{
    for (int j = 0; j < 3; j++) {
        // box must already hold a valid minimum and maximum on each axis; each axis grows
        // independently.
        if (other[j * 2] < box[j * 2]) box[j * 2] = other[j * 2];
        if (other[j * 2 + 1] > box[j * 2 + 1]) box[j * 2 + 1] = other[j * 2 + 1];
    }
}
