/*
 * Turns a bot's speed into a fraction of full scale and blends each tuned minimum and maximum by
 * it.
 */
#include "game/modes/career/AdditionalBotSettings.h"

#include "engine/math/Math.h"

namespace tarn {

float AdditionalBotSettings::NormalizeSpeed(float speed) const {
  // The negated test also catches a NaN scale.
  if (!(speedScalingMax > 0.0f)) return 1.0f;
  // At 50 km/h with a maximum of 200 the fraction is 0.25, so the lane change distance is 10 +
  // 0.25 * 20 = 15 m.
  return engine::Clamp01(speed / speedScalingMax);
}

float AdditionalBotSettings::GetBrakingFactor(float speed) const {
  return engine::Lerp(brakingFactorMin, brakingFactorMax, NormalizeSpeed(speed));
}
float AdditionalBotSettings::GetLaneChangeDistance(float speed) const {
  return engine::Lerp(laneChangeDistanceMin, laneChangeDistanceMax, NormalizeSpeed(speed));
}
float AdditionalBotSettings::GetSafeFollowDistance(float speed) const {
  return engine::Lerp(safeFollowDistanceMin, safeFollowDistanceMax, NormalizeSpeed(speed));
}
float AdditionalBotSettings::GetLookAheadDistance(float speed) const {
  return engine::Lerp(lookAheadDistanceMin, lookAheadDistanceMax, NormalizeSpeed(speed));
}

}  // namespace tarn
