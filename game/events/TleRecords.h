#pragma once

// The typed settings of an event (its mode kind and its bonus kind), the factories that
// turn a kind number and a JSON text into them, and the event object.

#include <memory>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "game/core/data/DataContainer.h"
#include "game/remote/sections/TleSections.h"

namespace tarn {

class ITleSettings {
 public:
  virtual ~ITleSettings() = default;
};
class ITleBonusSettings {
 public:
  virtual ~ITleBonusSettings() = default;
};

// No fields: kind None and the fallback of every failure.
class EmptyTLESettings : public ITleSettings {
 public:
  TARN_FIELDS()
};

class CollectionTLESettings : public ITleSettings {
 public:
  float Time = 0;                // s, the run length
  int scorePerItem = 1;          // points per pick-up
  int minTrafficDistance = 100;  // m between traffic cars
  bool isPlayerCanCrash = false;
  TARN_FIELDS(Time, scorePerItem, minTrafficDistance, isPlayerCanCrash)
};

// One difficulty tier of the race event.
struct StageSettings {
  float opponentsSpawnOffsetZ = 10;      // m ahead of the player's car
  int minTrafficDistance = 100;          // m between traffic cars
  std::vector<int> checkpointPositions;  // m from the start, ascending; the last is the finish
  std::vector<Difficulty> opponentsDifficulties;
  TARN_FIELDS(opponentsSpawnOffsetZ, minTrafficDistance, checkpointPositions, opponentsDifficulties)
};

class RaceTLESettings : public ITleSettings {
 public:
  static constexpr std::size_t MaxOpponents = 11;

  RaceTLESettings() = default;
  RaceTLESettings(std::vector<int> places, std::vector<StageSettings> tiers, int wins, int losses,
                  bool canCrash);

  bool isPlayerCanCrash = false;
  int winsForIncreaseDifficulty = 0;
  int loseForDecreaseDifficulty = 0;
  std::vector<int> scoreForPlace;  // index 0 = first place
  std::vector<StageSettings> availiableDifficulties;
  TARN_FIELDS(isPlayerCanCrash, winsForIncreaseDifficulty, loseForDecreaseDifficulty, scoreForPlace,
              availiableDifficulties)

  // The checks of remote values: negative points read 0, a tier whose checkpoints are
  // not positive and ascending (or whose numbers are not finite) is dropped, and
  // opponents beyond MaxOpponents are cut. Each repair is logged once.
  void Sanitize();
};

class NoneTLEBonusSettings : public ITleBonusSettings {
 public:
  TARN_FIELDS()
};

class ADSTLEBonusSettings : public ITleBonusSettings {
 public:
  int pointsPerAd = 100;  // points a watched rewarded ad adds
  TARN_FIELDS(pointsPerAd)
};

class TLEFactory {
 public:
  // A new instance with its defaults; an unmapped kind gives EmptyTLESettings and false.
  static bool TryGetValue(TLEEventType type, std::shared_ptr<ITleSettings>& settings);
  // As above, then overwritten from `data`; unreadable text gives EmptyTLESettings and false.
  static bool TryGetValue(TLEEventType type, const std::string& data,
                          std::shared_ptr<ITleSettings>& settings);
};

class TLEBonusFactory {
 public:
  static bool TryGetValue(BonusScoreType type, std::shared_ptr<ITleBonusSettings>& settings);
  static bool TryGetValue(BonusScoreType type, const std::string& data,
                          std::shared_ptr<ITleBonusSettings>& settings);
};

// The settings of an info, built once and cached (the text, then the kind's defaults,
// then the empty kind).
std::shared_ptr<ITleSettings> BuildSettings(const TLEInfo& info);
std::shared_ptr<ITleBonusSettings> BuildBonus(const TLEBonusInfo& info);

class ITLE {
 public:
  virtual ~ITLE() = default;
  virtual const TleItem* Info() const = 0;
  virtual DataContainer* SaveData() const = 0;
};

// An event: its remote entry and its save record (shared with the service's Saves).
class TLEEvent : public ITLE {
 public:
  TLEEvent(TleItem info, std::shared_ptr<DataContainer> saveData);
  const TleItem* Info() const override { return &_info; }
  DataContainer* SaveData() const override { return _save.get(); }

  // The cached settings objects of the entry (the first request builds them).
  std::shared_ptr<ITleSettings> CachedSettings();
  std::shared_ptr<ITleBonusSettings> CachedBonus();

 private:
  TleItem _info;
  std::shared_ptr<DataContainer> _save;
  std::shared_ptr<ITleSettings> _settings;
  std::shared_ptr<ITleBonusSettings> _bonus;
};

}  // namespace tarn
