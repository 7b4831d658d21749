/*
 * Holds the longer quaternion, matrix and smoothing arithmetic. Matrices are stored as
 * m[column][row] and multiply column vectors, so in a * b the right-hand one applies first;
 * quaternions compose the same way. Euler and eulerAngles are a pair that share the order z, x, y,
 * and changing one alone breaks the round trip. No state is kept between calls: SmoothDamp leaves
 * its velocity with the caller.
 */
#include "engine/core/math.h"

namespace engine {

// A quaternion stores half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float x, float y, float z) {
  // z first, then x, then y: q = qy * qx * qz, each factor AngleAxis about
  // its unit axis written out (the same arithmetic, without normalizing axes
  // that are already unit length). Scene loads call this for every object.
  auto about = [](float degrees, float ax, float ay, float az) {
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return Quat{ax * s, ay * s, az * s, std::cos(half)};
  };
  return (about(y, 0, 1, 0) * about(x, 1, 0, 0) * about(z, 0, 0, 1)).normalized();
}

Vec3 Quat::eulerAngles() const {
  // Rotation matrix entries of q = qy * qx * qz.
  Quat q = normalized();
  // In this rotation order m12 is -sin x, m02 is sin y * cos x and m22 is cos y * cos x, which is
  // what the atan2 calls below undo.
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);  // row 1, col 2
  float m02 = 2.0f * (q.x * q.z + q.w * q.y);
  float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float cx = std::sqrt(m02 * m02 + m22 * m22);  // |cos x|
  float ex, ey, ez;
  // Dividing by |cos x| keeps the pitch within -90 to 90 degrees, and atan2 stays accurate near
  // the ends, where asin would not.
  ex = std::atan2(-m12, cx);
  // Only a pitch this close to straight up or down loses the roll; folding
  // it into the yaw any earlier turns the result by up to a degree or more.
  if (cx > 3e-4f) {
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    // At the poles yaw and roll turn about the same line, so only their combination is known. With
    // roll taken as 0 the first column is (cos y, 0, -sin y), which gives the yaw.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  auto wrap = [](float rad) {
    float d = rad * kRad2Deg;
    // Negative angles move up by a turn, -90 to 270. A tiny negative one can round to 360 itself,
    // which the next line turns into 0.
    d = Mathf::Repeat(d, 360.0f);
    return d >= 360.0f ? 0.0f : d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return {};
  Vec3 r = Vec3::Cross(up, f).normalized();
  // When up is parallel to forward their cross product is zero, so the world's forward stands in
  // for up: looking straight up, r becomes (-1, 0, 0).
  if (r.sqrMagnitude() == 0.0f) r = Vec3::Cross(Vec3::forward(), f).normalized();
  // Still zero when forward itself lies along z; right is perpendicular to that.
  if (r.sqrMagnitude() == 0.0f) r = Vec3::right();
  Vec3 u = Vec3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float trace = r.x + u.y + f.z;
  Quat q;
  // Each branch solves first for a component that is at least 0.5 in size: w for a positive trace,
  // else the one with the largest diagonal entry. s is four times that component, so the divisions
  // stay far from zero.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q.normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) goes to 0 and the weights below lose accuracy, so a
  // normalized straight blend is used. The limit is a theta of about 1.8 degrees.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  // The sine weights keep the turning speed even. Halfway through a 90 degree turn theta is 45
  // degrees, and both weights are sin(22.5) / sin(45), about 0.541.
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quat::Angle(Quat a, Quat b) {
  // abs makes q and -q count as equal, and min stops rounding above 1 from giving NaN in acos.
  float d = std::min(std::abs(Dot(a.normalized(), b.normalized())), 1.0f);
  // acos is steep near 1: a dot short by only 1e-6 already reads as about 0.16 degrees, so smaller
  // differences are taken as rounding and give 0.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  // Each axis, scaled and then rotated, becomes a column, so points are scaled first, then
  // rotated, then moved by t.
  Vec3 cx = q * Vec3{s.x, 0, 0}, cy = q * Vec3{0, s.y, 0}, cz = q * Vec3{0, 0, s.z};
  r.m[0][0] = cx.x; r.m[0][1] = cx.y; r.m[0][2] = cx.z; r.m[0][3] = 0;
  r.m[1][0] = cy.x; r.m[1][1] = cy.y; r.m[1][2] = cy.z; r.m[1][3] = 0;
  r.m[2][0] = cz.x; r.m[2][1] = cz.y; r.m[2][2] = cz.z; r.m[2][3] = 0;
  r.m[3][0] = t.x;  r.m[3][1] = t.y;  r.m[3][2] = t.z;  r.m[3][3] = 1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  Vec4 v = *this * Vec4{p.x, p.y, p.z, 1.0f};
  // w stays 1 for matrices made by TRS; the divide matters for projections. With w at 0 there is
  // no finite point, and the coordinates are returned undivided.
  float w = v.w != 0.0f ? v.w : 1.0f;
  return {v.x / w, v.y / w, v.z / w};
}

// Leaves out the translation column, so a direction is turned and scaled but not moved.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vec4 Mat4::operator*(Vec4 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
          m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion on the flat column-major array.
  const float* a = &m[0][0];
  float inv[16];
  // a[i] is m[i / 4][i % 4]. Each entry is a signed 3x3 minor written straight to its transposed
  // place, so only the division by det remains.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first column, reusing the four minors already computed for it.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // The limit is absolute, so a very small uniform scale also counts as singular: 1e-7 on each
  // axis gives a determinant of 1e-21.
  if (std::abs(det) < 1e-20f) return r;  // singular (a zero scale): identity keeps callers sane
  float* o = &r.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
  return r;
}

// Follows the target as a critically damped spring. The caller keeps velocity between calls, a
// separate one for each value it moves.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e^-x, giving about 0.3683 at x = 1 against 0.3679. It stays between 0 and 1 for
  // positive x, so a long frame cannot make the motion blow up.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limits the speed by capping the distance the spring sees. The target is moved to match, and
  // originalTo keeps the real goal for the check below.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Equal when the output has passed the goal, from either side: going from 0 to 10, an output of
  // 10.2 makes both true, and the value lands on 10.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}

}  // namespace engine
