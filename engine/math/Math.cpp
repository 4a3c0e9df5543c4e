/*
 * Implements the engine's scalar, vector and quaternion helpers, with angles passed in degrees.
 * The functions build on a few primitives: Repeat underlies the angle functions, DampingFactor the
 * springs, and the Normalize overloads most of the rotation code. Degenerate input such as a zero
 * vector mostly gets a defined result, a zero vector or the identity, and callers test for it. The
 * SmoothDamp family keeps its state in the caller's `velocity`, which has to be passed back
 * unchanged on the next step. The overloads without a time step take it from Time::deltaTime().
 */
#include "engine/math/Math.h"

#include <algorithm>

namespace tarn::engine {

namespace {

// Vectors no longer than this count as having no direction.
constexpr float kVectorEpsilon = 1e-5F;
// Compared with the product of two lengths in Angle, not with a single length.
constexpr float kNormalEpsilonSqrt = 1e-15F;

// The cubic approximation of exp(-x) the damped spring uses; exact enough for x < 1
// and, unlike exp, never overshoots for large steps.
float DampingFactor(float omega, float deltaTime) {
  const float x = omega * deltaTime;
  return 1.0F / (1.0F + x + 0.48F * x * x + 0.235F * x * x * x);
}

}  // namespace

// ---- scalars ------------------------------------------------------------------

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The cubic 3t² - 2t³ is flat at both ends: t 0.25 becomes 0.15625.
  t = -2.0F * t * t * t + 3.0F * t * t;
  return to * t + from * (1.0F - t);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger operand, so 1000 and 1000.0005 match. The Epsilon term
  // keeps it from shrinking to nothing near zero.
  return std::fabs(b - a) < std::max(1e-6F * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0F);
}

float Round(float f) {
  const float down = std::floor(f);
  const float fraction = f - down;  // exact for every float
  if (fraction > 0.5F) return down + 1.0F;
  if (fraction < 0.5F) return down;
  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
  return std::fmod(down, 2.0F) == 0.0F ? down : down + 1.0F;
}

// The rounded value has to fit an int; the cast is undefined otherwise.
int RoundToInt(float f) { return static_cast<int>(Round(f)); }

// Floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp absorbs
// rounding error at the ends.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0F, length); }

float PingPong(float t, float length) {
  // Folds a double-length cycle about its middle. With length 3, t 4 stays 4 after Repeat and
  // comes back as 2.
  t = Repeat(t, length * 2.0F);
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  // The result lies in (-180, 180], the shorter way round: from 350 to 10 is 20, from 10 to 350 is
  // -20.
  float delta = Repeat(target - current, 360.0F);
  if (delta > 180.0F) delta -= 360.0F;
  return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // Snapping to the target prevents overshoot. A negative maxDelta fails this test and moves away
  // from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Returns the target as given, while the line below works with an equivalent angle near
  // `current` that may lie outside 0 to 360.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // The lower bound keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001F, smoothTime);
  const float omega = 2.0F / smoothTime;
  const float damping = DampingFactor(omega, deltaTime);
  // Kept for the arrival test, because `target` is replaced below by a nearer, speed-limited one.
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limits the distance the spring feels. From 0 to 100 with maxSpeed 10 and smoothTime 0.5 the
  // change is held to -5, so the step aims at 5.
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  // Uses the incoming velocity, so it has to be computed before the next line overwrites it.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * damping;
  float output = target + (change + temp) * damping;
  // Never pass the target: arriving stops the spring.
  if ((originalTarget - current > 0.0F) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0F;
  }
  return output;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed) {
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, Time::deltaTime());
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
  // Moves the target to the equivalent angle nearest `current`, so the spring takes the short way:
  // from 350, a target of 10 becomes 370.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed) {
  return SmoothDampAngle(current, target, velocity, smoothTime, maxSpeed, Time::deltaTime());
}

// ---- vectors ------------------------------------------------------------------

glm::vec3 Normalize(const glm::vec3& v) {
  const float m = Magnitude(v);
  // Short vectors give exactly zero, which AngleAxis, LookRotation and FromToRotation compare
  // against to detect a missing direction.
  return m > kVectorEpsilon ? v / m : Vector3Zero;
}

glm::vec2 Normalize(const glm::vec2& v) {
  const float m = std::sqrt(glm::dot(v, v));
  return m > kVectorEpsilon ? v / m : glm::vec2(0.0F);
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  const float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denominator < kNormalEpsilonSqrt) return 0.0F;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  const float cosine = Clamp(Dot(from, to) / denominator, -1.0F, 1.0F);
  return std::acos(cosine) * Rad2Deg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  // Angle has no sign; the side of `axis` on which the cross product falls supplies it.
  return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
  const float sqrMag = SqrMagnitude(onNormal);
  if (sqrMag < Epsilon) return Vector3Zero;
  // Dividing by the squared length means onNormal need not be a unit vector.
  return onNormal * (Dot(v, onNormal) / sqrMag);
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
  const float sqrMag = SqrMagnitude(planeNormal);
  // Without a usable normal there is no plane, so the vector is returned unchanged.
  if (sqrMag < Epsilon) return v;
  return v - planeNormal * (Dot(v, planeNormal) / sqrMag);
}

glm::vec3 Reflect(const glm::vec3& direction, const glm::vec3& normal) {
  // `normal` has to be of unit length, since nothing here divides its length out.
  return -2.0F * Dot(normal, direction) * normal + direction;
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
  const float sqrMag = SqrMagnitude(v);
  if (sqrMag > maxLength * maxLength) return v / std::sqrt(sqrMag) * maxLength;
  return v;
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
  const glm::vec3 delta = target - current;
  const float sqrDistance = SqrMagnitude(delta);
  // The zero test avoids a division by zero below. A negative maxDistanceDelta never snaps and
  // moves away from the target instead.
  if (sqrDistance == 0.0F || (maxDistanceDelta >= 0.0F && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
  t = Clamp01(t);
  const float lengthA = Magnitude(a);
  const float lengthB = Magnitude(b);
  // A zero end has no direction to turn from or to.
  if (lengthA < kVectorEpsilon || lengthB < kVectorEpsilon) return LerpUnclamped(a, b, t);
  const glm::vec3 from = a / lengthA;
  const glm::vec3 to = b / lengthB;
  // Length is blended linearly and apart from the direction, which is turned as a unit vector.
  const float length = lengthA + (lengthB - lengthA) * t;
  const float cosine = Clamp(Dot(from, to), -1.0F, 1.0F);
  // Nearly parallel directions have a cross product too small to give a reliable axis, so a
  // normalised blend is used.
  if (cosine > 1.0F - 1e-6F) return Normalize(LerpUnclamped(from, to, t)) * length;
  glm::vec3 axis;
  if (cosine < -1.0F + 1e-6F) {
    // Opposite: every perpendicular axis turns a onto b, so take the one nearest to up.
    axis = ProjectOnPlane(Vector3Up, from);
    // When `from` itself points up or down the projection vanishes, and the right vector serves
    // instead.
    if (SqrMagnitude(axis) < 1e-6F) axis = ProjectOnPlane(Vector3Right, from);
  } else {
    axis = Cross(from, to);
  }
  axis = Normalize(axis);
  const float angle = std::acos(cosine) * t;
  // The axis is perpendicular to `from`, so Rodrigues' formula loses its third term.
  const glm::vec3 turned = from * std::cos(angle) + Cross(axis, from) * std::sin(angle);
  return turned * length;
}

glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta) {
  const glm::vec2 delta = target - current;
  const float sqrDistance = glm::dot(delta, delta);
  if (sqrDistance == 0.0F || (maxDistanceDelta >= 0.0F && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& targetIn, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001F, smoothTime);
  const float omega = 2.0F / smoothTime;
  const float damping = DampingFactor(omega, deltaTime);
  glm::vec3 change = current - targetIn;
  const float maxChange = maxSpeed * smoothTime;
  const float sqrChange = SqrMagnitude(change);
  // Limits the length of the vector rather than its components, so the direction to the target is
  // kept.
  if (sqrChange > maxChange * maxChange) change = change / std::sqrt(sqrChange) * maxChange;
  const glm::vec3 target = current - change;
  const glm::vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * damping;
  glm::vec3 output = target + (change + temp) * damping;
  // A positive dot product means the output lies beyond the target as seen from `current`.
  if (Dot(targetIn - current, output - targetIn) > 0.0F) {
    output = targetIn;
    velocity = Vector3Zero;
  }
  return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float maxSpeed) {
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, Time::deltaTime());
}

// ---- rotations ----------------------------------------------------------------

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  const glm::vec3 n = Normalize(axis);
  if (n == Vector3Zero) return QuaternionIdentity();
  // Degrees times pi / 360 is half the angle in radians, as a quaternion needs. For 90 degrees
  // that is pi / 4, so w is about 0.7071.
  const double half = static_cast<double>(degrees) * (std::numbers::pi / 360.0);
  const float s = static_cast<float>(std::sin(half));
  return glm::quat(static_cast<float>(std::cos(half)), n.x * s, n.y * s, n.z * s);
}

glm::quat Euler(float x, float y, float z) {
  // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
  // EulerAngles decomposes the same order, so the two have to change together.
  return AngleAxis(y, Vector3Up) * AngleAxis(x, Vector3Right) * AngleAxis(z, Vector3Forward);
}

glm::vec3 EulerAngles(const glm::quat& rotation) {
  // The matrix entries below hold only for a unit quaternion.
  const glm::quat q = Normalize(rotation);
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  // Entries m<row><column> of the rotation matrix Ry * Rx * Rz.
  const double m00 = 1.0 - 2.0 * (y * y + z * z);
  const double m01 = 2.0 * (x * y - w * z);
  const double m02 = 2.0 * (x * z + w * y);
  const double m10 = 2.0 * (x * y + w * z);
  const double m11 = 1.0 - 2.0 * (x * x + z * z);
  const double m12 = 2.0 * (y * z - w * x);
  const double m22 = 1.0 - 2.0 * (x * x + y * y);

  const double sinX = std::clamp(-m12, -1.0, 1.0);
  // m10 and m11 are the cosine of the pitch times the sine and cosine of the roll, so their length
  // is that cosine without its sign. This keeps the pitch within ±90 degrees before wrapping.
  const double cosX = std::hypot(m10, m11);
  const double ex = std::atan2(sinX, cosX);
  double ey = 0.0;
  double ez = 0.0;
  if (cosX > 1e-3) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Near pitch ±90 only yaw ∓ roll is well defined: take it from the first row and
    // keep the roll when it still carries signal above float noise.
    ez = cosX > 1e-5 ? std::atan2(m10, m11) : 0.0;
    // Looking along one pole the first row holds yaw minus roll, along the other yaw plus roll;
    // the chosen roll is added or subtracted to recover the yaw.
    ey = sinX > 0.0 ? ez + std::atan2(m01, m00) : std::atan2(-m01, m00) - ez;
  }
  // Brings an angle into [0, 360), so a pitch of -30 is reported as 330. A double just under 360
  // can round up to 360 as a float, hence the last check.
  auto wrap = [](double radians) {
    double d = std::fmod(radians * (180.0 / std::numbers::pi), 360.0);
    if (d < 0.0) d += 360.0;
    auto f = static_cast<float>(d);
    return f >= 360.0F ? 0.0F : f;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const glm::vec3 f = Normalize(forward);
  if (f == Vector3Zero) return QuaternionIdentity();
  glm::vec3 right = Cross(up, f);
  // `up` is parallel to the view direction or zero, so it fixes no roll; the plain turn from the
  // forward axis is used.
  if (SqrMagnitude(right) < 1e-12F) return FromToRotation(Vector3Forward, f);
  right = Normalize(right);
  // `up` need not be perpendicular to `forward`; rebuilding it makes the three matrix columns
  // orthonormal.
  const glm::vec3 trueUp = Cross(f, right);
  return Normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 f = Normalize(from);
  const glm::vec3 t = Normalize(to);
  if (f == Vector3Zero || t == Vector3Zero) return QuaternionIdentity();
  const float d = Dot(f, t);
  if (d >= 1.0F - 1e-6F) return QuaternionIdentity();
  if (d <= -1.0F + 1e-6F) {
    // Opposite: half a turn about any axis perpendicular to `from`.
    glm::vec3 axis = Cross(Vector3Right, f);
    // The right axis is itself parallel to `from`, so the up axis supplies the perpendicular.
    if (SqrMagnitude(axis) < 1e-6F) axis = Cross(Vector3Up, f);
    return AngleAxis(180.0F, axis);
  }
  const glm::vec3 axis = Cross(f, t);
  // With 1 + cosine as w and the cross product as the vector part, normalising gives the
  // half-angle quaternion without trigonometry. At 90 degrees, w is 1 / √2.
  return Normalize(glm::quat(1.0F + d, axis.x, axis.y, axis.z));
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, so the sign is dropped; the cap keeps acos in its domain.
  const float d = std::min(std::fabs(Dot(a, b)), 1.0F);
  // The dot product is the cosine of half the angle, hence the doubling. Nearly equal rotations
  // give exactly 0, which RotateTowards tests for.
  return d > 1.0F - 1e-6F ? 0.0F : std::acos(d) * 2.0F * Rad2Deg;
}

glm::quat Normalize(const glm::quat& q) {
  const float m = std::sqrt(Dot(q, q));
  if (m < Epsilon) return QuaternionIdentity();
  return glm::quat(q.w / m, q.x / m, q.y / m, q.z / m);
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
  glm::quat end = b;
  float cosine = Dot(a, b);
  // Negating one end keeps the rotation but takes the shorter arc.
  if (cosine < 0.0F) {
    end = -b;
    cosine = -cosine;
  }
  // Close ends make `sine` nearly zero, and the weights below divide by it.
  if (cosine > 0.9995F) return LerpUnclamped(a, end, t);
  const float theta = std::acos(cosine);
  const float sine = std::sin(theta);
  const float wa = std::sin((1.0F - t) * theta) / sine;
  const float wb = std::sin(t * theta) / sine;
  return Normalize(
      glm::quat(wa * a.w + wb * end.w, wa * a.x + wb * end.x, wa * a.y + wb * end.y, wa * a.z + wb * end.z));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

glm::quat LerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
  // Flips b for the shorter arc, as SlerpUnclamped does with its end.
  const float s = Dot(a, b) < 0.0F ? -1.0F : 1.0F;
  const float u = 1.0F - t;
  return Normalize(
      glm::quat(u * a.w + s * t * b.w, u * a.x + s * t * b.x, u * a.y + s * t * b.y, u * a.z + s * t * b.z));
}

glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Also prevents a division by zero in the next line.
  if (angle == 0.0F) return to;
  // The cap stops the turn at `to`. With 90 degrees between them and a step of 30, t is one third.
  return SlerpUnclamped(from, to, std::min(1.0F, maxDegreesDelta / angle));
}

}  // namespace tarn::engine
