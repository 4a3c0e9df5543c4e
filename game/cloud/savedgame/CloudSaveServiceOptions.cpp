/*
 * Supplies the clamped save timings and answers who the player is. A config, when present,
 * overwrites the timing fields of the options, and identity questions go from the authorization
 * service to the provider functions to the stored id.
 */
#include "game/cloud/savedgame/CloudSaveServiceOptions.h"

#include <algorithm>
#include <cmath>

#include "game/cloud/auth/IAuthorizationService.h"

namespace tarn::authcloudsave {

namespace {
// A value that is not a number reads as the lower bound.
float AtLeast(float value, float low) { return std::isnan(value) ? low : std::max(value, low); }
}  // namespace

// 10 gives 30, 45 stays 45 and 90 gives 60. NaN is caught first and gives 30, because
// std::max(NaN, 30) would return NaN.
float CloudSaveServiceConfig::AutoSaveIntervalSeconds() const {
  return std::min(AtLeast(autoSaveIntervalSeconds_, 30.0f), 60.0f);
}
float CloudSaveServiceConfig::ForceSaveCooldownSeconds() const {
  return AtLeast(forceSaveCooldownSeconds_, 1.0f);
}
float CloudSaveServiceConfig::ApplicationPauseSaveCooldownSeconds() const {
  return AtLeast(applicationPauseSaveCooldownSeconds_, 0.0f);
}
float CloudSaveServiceConfig::ApplicationQuitSaveCooldownSeconds() const {
  return AtLeast(applicationQuitSaveCooldownSeconds_, 0.0f);
}

void CloudSaveServiceConfig::ApplyTo(CloudSaveServiceOptions* options) const {
  if (options == nullptr) return;
  options->AutoSaveIntervalSeconds = AutoSaveIntervalSeconds();
  options->ForceSaveCooldownSeconds = ForceSaveCooldownSeconds();
  options->ApplicationPauseSaveCooldownSeconds = ApplicationPauseSaveCooldownSeconds();
  options->ApplicationQuitSaveCooldownSeconds = ApplicationQuitSaveCooldownSeconds();
  options->ForceSaveOnApplicationPause = ForceSaveOnApplicationPause();
  options->ForceSaveOnApplicationQuit = ForceSaveOnApplicationQuit();
}

bool CloudSaveServiceOptions::IsSignedIn() const {
  if (AuthorizationService != nullptr) return AuthorizationService->IsSignedIn();
  if (IsSignedInProvider) return IsSignedInProvider();
  // Reached only without a service or sign-in provider, so the id comes from UserIdProvider or the
  // UserId field.
  const std::optional<std::string> userId = ResolveUserId();
  return userId.has_value() && !userId->empty();
}

std::optional<std::string> CloudSaveServiceOptions::ResolveUserId() const {
  if (AuthorizationService != nullptr) return AuthorizationService->UserId();
  if (UserIdProvider) {
    // An empty string still counts as an answer and is returned; only nullopt falls through to
    // UserId.
    if (std::optional<std::string> provided = UserIdProvider()) return provided;
  }
  return UserId;
}

void CloudSaveServiceOptions::ApplyConfig() {
  // Overwrites timings set on the options by hand.
  if (Config) Config->ApplyTo(this);
}

}  // namespace tarn::authcloudsave
