/*
 * Repairs police driving records in place, so later code meets only values within their bounds.
 * Each Check builds a default record for its fallbacks and passes the fields one by one through a
 * Fields helper. A failing field is logged, overwritten with its default and counted. The returned
 * total is the number of replacements, and zero means the record was left as it came.
 */
#include "game/traffic/police/DriverRecordChecks.h"

#include <cmath>

#include "engine/text/Format.h"

namespace tarn::driver_records {

namespace {

// Turns a km/h cap into m/s: 36 km/h is 10 m/s.
constexpr float kKmhPerMs = 3.6f;

// One record's value checks: each field against its bounds, the default in its place
// when it fails.
class Fields {
 public:
  explicit Fields(std::string_view record) : record_(record) {}

  // Finite, at least `least` (0 unless said), at most `most`, and above zero when it is
  // divided by.
  Fields& Number(const char* name, float& value, float fallback, float most, bool divided = false,
                 float least = 0.0f) {
    // Infinity and NaN fail the first test. Zero passes the usual lower bound, so a field used as
    // a divisor needs the extra test: a wheelRadius of 0 is replaced, while a suspensionDistance
    // of 0 stays.
    const bool valid = std::isfinite(value) && value >= least && value <= most && (!divided || value > 0.0f);
    // The fallback is not checked itself, so the defaults in the record types must lie within the
    // bounds given here.
    if (!valid) Replace(name, value, fallback);
    return *this;
  }
  // Finite and not negative: a scale with no cap.
  Fields& Scale(const char* name, float& value, float fallback) {
    // Every finite float is within this maximum, so only the lower bound and the finite test can
    // reject a value.
    return Number(name, value, fallback, std::numeric_limits<float>::max());
  }
  // A least and a most: the least below the most, else both take their defaults.
  Fields& Range(const char* least, float& low, float lowFallback, const char* most, float& high,
                float highFallback) {
    // Equal values fail too. With defaults 0.6 and 0.9, a pair of 0.95 and 0.9 becomes 0.6 and
    // 0.9, and both fields are logged and counted although one would have been enough to break the
    // order.
    if (low < high) return *this;
    Replace(least, low, lowFallback);
    Replace(most, high, highFallback);
    return *this;
  }
  // Accepts 0 to last, which presumes enumerators numbered without gaps. Adding one at the end of
  // an enum means its caller must pass the new last value, or the new choice is replaced by the
  // default.
  template <class E>
  Fields& Enum(const char* name, E& value, E fallback, int last) {
    const int raw = static_cast<int>(value);
    if (raw < 0 || raw > last) {
      LogInvalid(record_, name, std::to_string(raw), std::to_string(static_cast<int>(fallback)));
      value = fallback;
      ++replaced_;
    }
    return *this;
  }
  int replaced() const { return replaced_; }

 private:
  // Logs before overwriting, so the message still holds the rejected value.
  void Replace(const char* name, float& value, float fallback) {
    LogInvalid(record_, name, engine::ToStringShortest(value), engine::ToStringShortest(fallback));
    value = fallback;
    ++replaced_;
  }

  // A view, not a copy: the caller's text must outlive this object.
  std::string_view record_;
  int replaced_ = 0;
};

}  // namespace

// A behavior of 3 in a record called "preset" gives "[PoliceChase] preset.behavior = 3 is not
// valid; using 0". The views are turned into strings because they cannot be joined with +
// directly.
void LogInvalid(std::string_view record, std::string_view field, std::string_view value,
                std::string_view fallback) {
  engine::Debug::LogWarning("[PoliceChase] " + std::string(record) + "." + std::string(field) + " = " +
                            std::string(value) + " is not valid; using " + std::string(fallback));
}

// The fallbacks come from a default-constructed record, so editing the type's initialisers changes
// them here as well. Mass has MinMass as its floor in place of zero. The two speeds share a cap
// but are not compared with each other.
int Check(AICarConfig& config, std::string_view record) {
  const AICarConfig d;
  return Fields(record)
      .Number("maxMotorTorque", config.maxMotorTorque, d.maxMotorTorque, MaxTorque)
      .Number("maxSpeedKmh", config.maxSpeedKmh, d.maxSpeedKmh, MaxSpeedKmh)
      .Number("startSpeed", config.startSpeed, d.startSpeed, MaxSpeedKmh)
      .Number("mass", config.mass, d.mass, MaxMass, false, MinMass)
      .Enum("stuckBehaviour", config.stuckBehaviour, d.stuckBehaviour,
            static_cast<int>(StuckBeahaviourType::MoveBackwards))
      .replaced();
}

// Uses the same numeric bounds as the AICarConfig check, so a changed limit for one of these
// fields has to be made in both.
int Check(AICarConfigLight& config, std::string_view record) {
  const AICarConfigLight d;
  return Fields(record)
      .Number("maxMotorTorque", config.maxMotorTorque, d.maxMotorTorque, MaxTorque)
      .Number("maxSpeedKmh", config.maxSpeedKmh, d.maxSpeedKmh, MaxSpeedKmh)
      .Number("startSpeed", config.startSpeed, d.startSpeed, MaxSpeedKmh)
      .Number("mass", config.mass, d.mass, MaxMass, false, MinMass)
      .replaced();
}

// The two aggression values are checked singly before Range compares them, so Range sees finite
// numbers. One field can therefore count twice: a minimum of -1 with a maximum of 0.5 first
// becomes 0.6, then fails the order, giving three replacements. The bools are left out, as either
// value is valid.
int Check(BotBehaviorPreset& preset, std::string_view record) {
  const BotBehaviorPreset d;
  return Fields(record)
      .Enum("behavior", preset.behavior, d.behavior, static_cast<int>(BehaviorType::Blocker))
      .Number("followDistance", preset.followDistance, d.followDistance, MaxDistance)
      .Number("minTargetSpeedToCatch", preset.minTargetSpeedToCatch, d.minTargetSpeedToCatch, MaxSpeedKmh)
      .Number("spacing", preset.spacing, d.spacing, MaxDistance)
      .Scale("repulsionStrength", preset.repulsionStrength, d.repulsionStrength)
      .Number("pushCooldownDuration", preset.pushCooldownDuration, d.pushCooldownDuration, MaxDuration)
      .Scale("minPushAggression", preset.minPushAggression, d.minPushAggression)
      .Scale("floatmaxPushAggression", preset.floatmaxPushAggression, d.floatmaxPushAggression)
      .Range("minPushAggression", preset.minPushAggression, d.minPushAggression, "floatmaxPushAggression",
             preset.floatmaxPushAggression, d.floatmaxPushAggression)
      .Scale("floatpushExponent", preset.floatpushExponent, d.floatpushExponent)
      .replaced();
}

// reverseSpeed is held in m/s, unlike minSpeedForSharpTurn, so its cap is the km/h limit divided
// by 3.6.
int Check(PoliceInterceptAI& data, std::string_view record) {
  const PoliceInterceptAI d;
  return Fields(record)
      .Number("maxTurnDegreesPerFrame", data.maxTurnDegreesPerFrame, d.maxTurnDegreesPerFrame, MaxAngle)
      .Number("minSpeedForSharpTurn", data.minSpeedForSharpTurn, d.minSpeedForSharpTurn, MaxSpeedKmh)
      .Number("rayHeight", data.rayHeight, d.rayHeight, MaxDistance)
      .Number("rayDistance", data.rayDistance, d.rayDistance, MaxDistance)
      .Number("sideAvoidOffset", data.sideAvoidOffset, d.sideAvoidOffset, MaxDistance)
      .Number("avoidanceDuration", data.avoidanceDuration, d.avoidanceDuration, MaxDuration)
      .Scale("rotationSmoothSpeed", data.rotationSmoothSpeed, d.rotationSmoothSpeed)
      .Number("reverseSpeed", data.reverseSpeed, d.reverseSpeed, MaxSpeedKmh / kKmhPerMs)
      .Scale("velocitySmoothness", data.velocitySmoothness, d.velocitySmoothness)
      .Number("waitDistance", data.waitDistance, d.waitDistance, MaxDistance)
      .Number("formationSpacing", data.formationSpacing, d.formationSpacing, MaxDistance)
      .Number("minPoliceSpacing", data.minPoliceSpacing, d.minPoliceSpacing, MaxDistance)
      .Scale("repulsionStrength", data.repulsionStrength, d.repulsionStrength)
      .replaced();
}

// Zero passes for all four fields, since none is marked as a divisor.
int Check(BotMovementSettingsSO& settings, std::string_view record) {
  const BotMovementSettingsSO d;
  return Fields(record)
      .Number("maxMotorTorque", settings.maxMotorTorque, d.maxMotorTorque, MaxTorque)
      .Number("maxBrakeTorque", settings.maxBrakeTorque, d.maxBrakeTorque, MaxTorque)
      .Number("maxSteerAngle", settings.maxSteerAngle, d.maxSteerAngle, MaxAngle)
      .Number("maxSpeed", settings.maxSpeed, d.maxSpeed, MaxSpeedKmh)
      .replaced();
}

// The helper is a named object here because the loop after the chain must add to the same count.
// Mass and radius must be above zero, and the suspension target is a share from 0 to 1.
int Check(WheelColliderSettingsSO& settings, std::string_view record) {
  const WheelColliderSettingsSO d;
  Fields fields(record);
  fields.Number("wheelMass", settings.wheelMass, d.wheelMass, MaxMass, true)
      .Number("wheelRadius", settings.wheelRadius, d.wheelRadius, MaxDistance, true)
      .Number("suspensionDistance", settings.suspensionDistance, d.suspensionDistance, MaxDistance)
      .Scale("suspensionSpring", settings.suspensionSpring, d.suspensionSpring)
      .Scale("suspensionDamper", settings.suspensionDamper, d.suspensionDamper)
      .Number("suspensionTargetPosition", settings.suspensionTargetPosition, d.suspensionTargetPosition, 1.0f)
      .Scale("forwardExtremumSlip", settings.forwardExtremumSlip, d.forwardExtremumSlip)
      .Scale("forwardExtremumValue", settings.forwardExtremumValue, d.forwardExtremumValue)
      .Scale("forwardAsymptoteSlip", settings.forwardAsymptoteSlip, d.forwardAsymptoteSlip)
      .Scale("forwardAsymptoteValue", settings.forwardAsymptoteValue, d.forwardAsymptoteValue)
      .Scale("forwardStiffness", settings.forwardStiffness, d.forwardStiffness)
      .Scale("sidewaysExtremumSlip", settings.sidewaysExtremumSlip, d.sidewaysExtremumSlip)
      .Scale("sidewaysExtremumValue", settings.sidewaysExtremumValue, d.sidewaysExtremumValue)
      .Scale("sidewaysAsymptoteSlip", settings.sidewaysAsymptoteSlip, d.sidewaysAsymptoteSlip)
      .Scale("sidewaysAsymptoteValue", settings.sidewaysAsymptoteValue, d.sidewaysAsymptoteValue)
      .Scale("sidewaysStiffness", settings.sidewaysStiffness, d.sidewaysStiffness);
  // The centre is a position: any finite one, cap as for distances.
  for (const auto& [name, component, fallback] :
       {std::tuple{"colliderCenter.x", &settings.colliderCenter.x, d.colliderCenter.x},
        std::tuple{"colliderCenter.y", &settings.colliderCenter.y, d.colliderCenter.y},
        std::tuple{"colliderCenter.z", &settings.colliderCenter.z, d.colliderCenter.z}})
    fields.Number(name, *component, fallback, MaxDistance, false, -MaxDistance);
  // Read only after the loop, so replaced centre components are included.
  return fields.replaced();
}

}  // namespace tarn::driver_records
