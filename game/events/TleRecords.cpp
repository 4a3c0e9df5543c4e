/*
 * Turns an event's kind number and JSON text into typed settings, repairing out-of-range values on
 * the way. The factories catch parsing exceptions and hand back an empty kind with false, and
 * BuildSettings and BuildBonus use that result to try again with the kind's defaults. TLEEvent
 * calls them on first request and keeps what they built, so callers get a settings object and not
 * null.
 */
#include "game/events/TleRecords.h"

#include <cmath>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "game/events/TleService.h"

namespace tarn {

namespace {

// The object is handed out after parsing, so an exception leaves `out` as it was. Missing or empty
// text gives the defaults and still counts as success.
template <class T, class Base>
bool Fill(const std::string* data, std::shared_ptr<Base>& out) {
  auto made = std::make_shared<T>();
  if (data != nullptr && !data->empty()) engine::JsonUtility::FromJsonOverwrite(*data, *made);
  out = std::move(made);
  return true;
}

// Starting from 0 makes one comparison check both sign and order: 300, 600, 900 passes, 300, 300
// fails at the second value, and a first value of 0 fails at once. An empty list fails too, as it
// has no finish.
bool TierUsable(const StageSettings& tier) {
  if (!std::isfinite(tier.opponentsSpawnOffsetZ) || tier.checkpointPositions.empty()) return false;
  int previous = 0;
  for (const int position : tier.checkpointPositions) {
    if (position <= previous) return false;
    previous = position;
  }
  return true;
}

}  // namespace

RaceTLESettings::RaceTLESettings(std::vector<int> places, std::vector<StageSettings> tiers, int wins,
                                 int losses, bool canCrash)
    : isPlayerCanCrash(canCrash),
      winsForIncreaseDifficulty(wins),
      loseForDecreaseDifficulty(losses),
      scoreForPlace(std::move(places)),
      availiableDifficulties(std::move(tiers)) {}

void RaceTLESettings::Sanitize() {
  bool negative = false;
  for (int& points : scoreForPlace) {
    if (points >= 0) continue;
    points = 0;
    negative = true;
  }
  if (negative) TleService::Logger().Warning("Negative race points read as 0.");
  // The usable tiers are moved over in their old order. Dropping one shifts those after it: if the
  // second of three goes, the third becomes index 1.
  std::vector<StageSettings> kept;
  for (StageSettings& tier : availiableDifficulties) {
    if (!TierUsable(tier)) {
      TleService::Logger().Warning("A race tier without positive ascending checkpoints is dropped.");
      continue;
    }
    if (tier.opponentsDifficulties.size() > MaxOpponents) {
      TleService::Logger().Warning("A race tier of more than 11 opponents races the first 11.");
      // Cuts from the end: of 14 opponents the first 11 stay.
      tier.opponentsDifficulties.resize(MaxOpponents);
    }
    kept.push_back(std::move(tier));
  }
  availiableDifficulties = std::move(kept);
}

bool TLEFactory::TryGetValue(TLEEventType type, std::shared_ptr<ITleSettings>& settings) {
  return TryGetValue(type, std::string(), settings);
}

bool TLEFactory::TryGetValue(TLEEventType type, const std::string& data,
                             std::shared_ptr<ITleSettings>& settings) {
  try {
    switch (type) {
      case TLEEventType::None:
        return Fill<EmptyTLESettings>(&data, settings);
      case TLEEventType::Collection:
        return Fill<CollectionTLESettings>(&data, settings);
      case TLEEventType::Race: {
        const bool made = Fill<RaceTLESettings>(&data, settings);
        // The cast holds because Fill has just stored a RaceTLESettings. The defaults pass through
        // the same checks as remote text.
        static_cast<RaceTLESettings&>(*settings).Sanitize();
        return made;
      }
    }
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
  // Reached after an exception and also for a kind number that matches no case, which falls out of
  // the switch.
  settings = std::make_shared<EmptyTLESettings>();
  return false;
}

bool TLEBonusFactory::TryGetValue(BonusScoreType type, std::shared_ptr<ITleBonusSettings>& settings) {
  return TryGetValue(type, std::string(), settings);
}

bool TLEBonusFactory::TryGetValue(BonusScoreType type, const std::string& data,
                                  std::shared_ptr<ITleBonusSettings>& settings) {
  try {
    switch (type) {
      case BonusScoreType::None:
        return Fill<NoneTLEBonusSettings>(&data, settings);
      case BonusScoreType::ADS: {
        const bool made = Fill<ADSTLEBonusSettings>(&data, settings);
        auto& ads = static_cast<ADSTLEBonusSettings&>(*settings);
        // Changes just the negative values: -50 becomes 0, while 0 itself stays and gives no
        // warning.
        if (ads.pointsPerAd < 0) {
          TleService::Logger().Warning("Negative points per ad read as 0.");
          ads.pointsPerAd = 0;
        }
        return made;
      }
    }
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
  settings = std::make_shared<NoneTLEBonusSettings>();
  return false;
}

// Unreadable text of a race event fails the first call, and the second then gives a
// RaceTLESettings with its defaults. The event so keeps the type its mode expects; the empty kind
// is left for unmapped kinds.
std::shared_ptr<ITleSettings> BuildSettings(const TLEInfo& info) {
  std::shared_ptr<ITleSettings> settings;
  if (TLEFactory::TryGetValue(info.type, info.rawData, settings)) return settings;
  if (TLEFactory::TryGetValue(info.type, settings)) return settings;
  return std::make_shared<EmptyTLESettings>();
}

std::shared_ptr<ITleBonusSettings> BuildBonus(const TLEBonusInfo& info) {
  std::shared_ptr<ITleBonusSettings> settings;
  if (TLEBonusFactory::TryGetValue(info.type, info.rawData, settings)) return settings;
  if (TLEBonusFactory::TryGetValue(info.type, settings)) return settings;
  return std::make_shared<NoneTLEBonusSettings>();
}

TLEEvent::TLEEvent(TleItem info, std::shared_ptr<DataContainer> saveData)
    : _info(std::move(info)), _save(std::move(saveData)) {}

// The entry is fixed at construction, so the cache is never rebuilt. Callers share one object, and
// a change made through it is seen by the others.
std::shared_ptr<ITleSettings> TLEEvent::CachedSettings() {
  if (!_settings) _settings = BuildSettings(_info.tLESettings);
  return _settings;
}

std::shared_ptr<ITleBonusSettings> TLEEvent::CachedBonus() {
  if (!_bonus) _bonus = BuildBonus(_info.TLEBonusInfo);
  return _bonus;
}

}  // namespace tarn
