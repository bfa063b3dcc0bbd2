// Tests of mesh boxes against the view, in double precision. A modelview m is column-major:
// the point p of the mesh lands at A·p + t in eye coordinates, with A[row][col] = m[4·col + row]
// and t[row] = m[12 + row].
#include "scene/view_volume.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

bool IsAffine(const float* m) {
    return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
}

double A(const float* m, int row, int col) { return m[4 * col + row]; }

double Determinant3(const float* m) {
    return A(m, 0, 0) * (A(m, 1, 1) * A(m, 2, 2) - A(m, 1, 2) * A(m, 2, 1)) -
           A(m, 0, 1) * (A(m, 1, 0) * A(m, 2, 2) - A(m, 1, 2) * A(m, 2, 0)) +
           A(m, 0, 2) * (A(m, 1, 0) * A(m, 2, 1) - A(m, 1, 1) * A(m, 2, 0));
}

// The eye-coordinate point at normalised device coordinates (x, y, z) of the projection;
// false when the projection cannot be inverted.
bool Unproject(const GLdouble* projection, double x, double y, double z, double* eye) {
    // A viewport of 2 × 2 pixels at the origin maps device coordinate x to window x + 1.
    static const GLdouble kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const GLint kViewport[4] = {0, 0, 2, 2};
    return gluUnProject(x + 1.0, y + 1.0, (z + 1.0) / 2.0, kIdentity, projection, kViewport,
                        &eye[0], &eye[1], &eye[2]) == GL_TRUE &&
           std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2]);
}

// The box's centre and half sizes.
void CentreAndHalf(const MeshBox& box, double* centre, double* half) {
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 3; ++i) {
        centre[i] = 0.5 * (static_cast<double>(lo[i]) + hi[i]);
        half[i] = 0.5 * (static_cast<double>(hi[i]) - lo[i]);
    }
}

// Rounding room: a distance must exceed this share of the magnitudes it was computed from.
constexpr double kSlack = 1e-5;

}  // namespace

ViewVolume ViewVolume::FromCurrentState() {
    ViewVolume v;
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Clip coordinates c = P·e lie inside when −w ≤ x, y, z ≤ w: rows 3 ± 0, 1, 2 of P.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = 0; sign < 2; ++sign) {
            double* plane = v.planes_[2 * axis + sign];
            for (int col = 0; col < 4; ++col) {
                const double w = p[4 * col + 3], a = p[4 * col + axis];
                plane[col] = sign == 0 ? w + a : w - a;
            }
        }
    }

    // The near rectangle's corners, and the direction from its middle to the far one's.
    double corners[4][3], nearMiddle[3], farMiddle[3];
    v.nearKnown_ = Unproject(p, 0, 0, -1, nearMiddle) && Unproject(p, 0, 0, 1, farMiddle);
    for (int i = 0; i < 4 && v.nearKnown_; ++i) {
        v.nearKnown_ = Unproject(p, i % 2 == 0 ? -1 : 1, i < 2 ? -1 : 1, -1, corners[i]);
    }
    if (!v.nearKnown_) return v;
    double size = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        v.nearMin_[axis] = v.nearMax_[axis] = corners[0][axis];
        for (const double* c : corners) {
            v.nearMin_[axis] = std::fmin(v.nearMin_[axis], c[axis]);
            v.nearMax_[axis] = std::fmax(v.nearMax_[axis], c[axis]);
        }
        size = std::fmax(size, v.nearMax_[axis] - v.nearMin_[axis]);
    }
    // A hundredth of the rectangle's size around it, against rounding at its edges.
    for (int axis = 0; axis < 3; ++axis) {
        v.nearMin_[axis] -= 0.01 * size;
        v.nearMax_[axis] += 0.01 * size;
    }
    // The corners (−1, −1), (1, −1), (−1, 1) run counter-clockwise on screen. Their normal
    // points back at the viewer for a projection like gluPerspective; one that points along
    // the line of sight mirrors.
    double e1[3], e2[3];
    for (int axis = 0; axis < 3; ++axis) {
        e1[axis] = corners[1][axis] - corners[0][axis];
        e2[axis] = corners[2][axis] - corners[0][axis];
    }
    const double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
    double facing = 0.0;
    for (int axis = 0; axis < 3; ++axis)
        facing += normal[axis] * (farMiddle[axis] - nearMiddle[axis]);
    v.projectionMirrors_ = facing > 0.0;
    v.handednessKnown_ = facing != 0.0;

    // The nearest surface wins only with depth writes and a less or less-or-equal test, on a
    // depth range that grows away from the viewer, with nothing blended, alpha-tested or
    // stenciled and polygons filled.
    GLint depthFunc = 0;
    GLboolean depthWrites = GL_FALSE;
    GLfloat depthRange[2] = {};
    GLint polygonModes[2] = {};
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    v.depthKeepsNearest_ = glIsEnabled(GL_DEPTH_TEST) && depthWrites &&
                           (depthFunc == GL_LESS || depthFunc == GL_LEQUAL) &&
                           depthRange[0] < depthRange[1] && !glIsEnabled(GL_BLEND) &&
                           !glIsEnabled(GL_ALPHA_TEST) && !glIsEnabled(GL_STENCIL_TEST) &&
                           polygonModes[0] == GL_FILL && polygonModes[1] == GL_FILL;
    v.callerCulls_ = glIsEnabled(GL_CULL_FACE);

    // Clip z = p[10]·z + p[14] and w = p[11]·z + p[15] for eye z, as with gluPerspective or
    // glOrtho; a projection that mixes x or y into them is left unknown.
    v.depthKnown_ = p[2] == 0.0 && p[6] == 0.0 && p[3] == 0.0 && p[7] == 0.0;
    v.clipZ_[0] = p[10];
    v.clipZ_[1] = p[14];
    v.clipW_[0] = p[11];
    v.clipW_[1] = p[15];
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    const double range = static_cast<double>(depthRange[1]) - depthRange[0];
    if (depthBits <= 0 || depthBits > 32 || !(range > 0.0)) {
        v.depthKnown_ = false;
    } else {
        // Device depth spans 2 while the buffer holds range · (2^bits − 1) steps.
        v.depthStep_ = 2.0 / (range * (std::ldexp(1.0, depthBits) - 1.0));
    }
    return v;
}

bool ViewVolume::Excludes(const float* m, const MeshBox& box) const {
    if (box.Empty() || !IsAffine(m)) return false;
    double centre[3], half[3];
    CentreAndHalf(box, centre, half);
    for (const double* plane : planes_) {
        // The plane in the mesh's coordinates: n' = Aᵀ·n, d' = d + n·t.
        double reach = plane[3], magnitude = std::fabs(plane[3]);
        for (int row = 0; row < 3; ++row) {
            reach += plane[row] * m[12 + row];
            magnitude += std::fabs(plane[row] * m[12 + row]);
        }
        for (int col = 0; col < 3; ++col) {
            double n = 0.0;
            for (int row = 0; row < 3; ++row) n += A(m, row, col) * plane[row];
            reach += n * centre[col] + std::fabs(n) * half[col];
            magnitude += std::fabs(n * centre[col]) + std::fabs(n) * half[col];
        }
        // reach: the largest value of the plane's function over the box.
        if (reach < -kSlack * magnitude) return true;
    }
    return false;
}

bool ViewVolume::AllowsFaceCulling(const float* m, const std::vector<MeshBox>& closed) const {
    if (!depthKeepsNearest_ || callerCulls_ || !nearKnown_ || !IsAffine(m)) return false;
    if (Determinant3(m) == 0.0 || !handednessKnown_) return false;
    for (const MeshBox& box : closed) {
        double centre[3], half[3];
        CentreAndHalf(box, centre, half);
        bool overlaps = true;
        for (int row = 0; row < 3 && overlaps; ++row) {
            // The box seen from the eye: its centre moved, its half sizes through |A|.
            double c = m[12 + row], h = 0.0;
            for (int col = 0; col < 3; ++col) {
                c += A(m, row, col) * centre[col];
                h += std::fabs(A(m, row, col)) * half[col];
            }
            h += kSlack * (std::fabs(c) + h);
            overlaps = c - h <= nearMax_[row] && c + h >= nearMin_[row];
        }
        if (overlaps) return false;
    }
    return true;
}

DepthSpan ViewVolume::Depths(const float* m, const MeshBox& box) const {
    const DepthSpan whole{-HUGE_VAL, HUGE_VAL};
    if (!depthKnown_ || box.Empty() || !IsAffine(m)) return whole;
    double centre[3], half[3];
    CentreAndHalf(box, centre, half);
    double zMiddle = m[14], zHalf = 0.0;
    for (int col = 0; col < 3; ++col) {
        zMiddle += A(m, 2, col) * centre[col];
        zHalf += std::fabs(A(m, 2, col)) * half[col];
    }
    zHalf += kSlack * (std::fabs(zMiddle) + zHalf);
    // Device depth z/w is monotonic in eye z wherever w keeps its sign; both ends need w > 0.
    double ends[2];
    for (int i = 0; i < 2; ++i) {
        const double z = i == 0 ? zMiddle - zHalf : zMiddle + zHalf;
        const double w = clipW_[0] * z + clipW_[1];
        const double wMagnitude = std::fabs(clipW_[0] * z) + std::fabs(clipW_[1]);
        if (!(w > kSlack * wMagnitude)) return whole;
        ends[i] = (clipZ_[0] * z + clipZ_[1]) / w;
    }
    if (!std::isfinite(ends[0]) || !std::isfinite(ends[1])) return whole;
    // Depths are clamped to the buffer's range; interpolation and rounding move a fragment by
    // well under the four steps added on each side.
    const double margin = 4.0 * depthStep_ + kSlack;
    return {std::fmax(std::fmin(ends[0], ends[1]), -1.0) - margin,
            std::fmin(std::fmax(ends[0], ends[1]), 1.0) + margin};
}

bool ViewVolume::Mirrors(const float* m) const {
    return (Determinant3(m) < 0.0) != projectionMirrors_;
}
