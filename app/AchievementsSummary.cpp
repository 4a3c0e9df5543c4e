/*
 * Builds one line of text from two sources: the locally stored unlocks, filtered through the
 * catalogue, and the completed ids of the installed platform client. The caller takes
 * EarnedAchievements before play and hands it back at the end as `atStart`; the summary reads the
 * store again and reports the difference as new.
 */
#include "AchievementsSummary.h"

#include <algorithm>
#include <memory>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/cloud/achievements/AchievementCatalog.h"
#include "game/cloud/achievements/AchievementProgressStore.h"
#include "game/cloud/achievements/AchievementsIdMapConfig.h"
#include "platform/gameservices/FolderGamesClient.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::app {

std::vector<std::string> EarnedAchievements() {
  AchievementProgressStore store;
  store.Load();
  std::vector<std::string> earned;
  // Walking the catalogue rather than the store leaves out any stored key the catalogue lacks, so
  // the count cannot exceed the catalogue's size.
  for (const std::string& key : AchievementCatalog::AllKeys())
    if (store.IsUnlocked(key)) earned.push_back(key);
  return earned;
}

namespace {

std::string Joined(const std::vector<std::string>& keys) {
  if (keys.empty()) return "none";
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text;
}

// How many of `earned` the platform holds as completed; none when nobody is signed in.
std::optional<std::size_t> Confirmed(const std::vector<std::string>& earned) {
  const auto folder =
      std::dynamic_pointer_cast<platform::FolderGamesClient>(platform::PlayGamesPlatform::Installed());
  // Any other kind of client, or none installed, fails the cast and so also reads as not signed
  // in.
  if (folder == nullptr || !folder->IsAuthenticated()) return std::nullopt;
  const std::vector<std::string> completed = folder->FolderAchievements().CompletedIds();
  const auto idMap = engine::Resources::Load<AchievementsIdMapConfig>(AchievementsIdMapConfig::ResourcePath);
  return static_cast<std::size_t>(std::count_if(earned.begin(), earned.end(), [&](const std::string& key) {
    // The platform lists its own ids, so keys are translated first; without a map or an entry the
    // key itself is compared.
    const std::string id = idMap ? idMap->TryGetGooglePlayId(key).value_or(key) : key;
    return std::find(completed.begin(), completed.end(), id) != completed.end();
  }));
}

}  // namespace

std::string AchievementsSummaryLine(const std::vector<std::string>& atStart) {
  const std::vector<std::string> earned = EarnedAchievements();
  std::vector<std::string> fresh;
  for (const std::string& key : earned)
    if (std::find(atStart.begin(), atStart.end(), key) == atStart.end()) fresh.push_back(key);
  const std::optional<std::size_t> confirmed = Confirmed(earned);
  // `confirmed` is tested for presence, not value: a signed-in player with no matches gets "0
  // confirmed by the platform".
  return "Achievements: " + std::to_string(earned.size()) + " of " +
         std::to_string(AchievementCatalog::AllKeys().size()) + " earned (new this run: " + Joined(fresh) +
         "); " +
         (confirmed ? std::to_string(*confirmed) + " confirmed by the platform"
                    : std::string("not signed in"));
}

}  // namespace tarn::app
