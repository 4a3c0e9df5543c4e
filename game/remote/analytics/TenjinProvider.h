#pragma once

namespace tarn {

// The install attribution as the rest of the game reads it. Until the attribution
// wrapper reports a result the player counts as organic, so new players get the
// organic ad grace rather than losing it to a missing answer.
class TenjinProvider {
 public:
  TenjinProvider() = delete;

  // True until the attribution reports a paid campaign.
  static bool IsOrganicUser();
  // What the attribution reported, for the wrapper (and tests) to set.
  static void SetOrganicUser(bool organic);
};

}  // namespace tarn
