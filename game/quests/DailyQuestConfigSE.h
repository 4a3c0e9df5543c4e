#pragma once

// The seasonal quest catalogue: entries with calendar date ranges, read with the
// general JSON library from the text resource "quest_configs_catalog".

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/json/JsonWriter.h"
#include "game/base/JsonSerializationHelper.h"

namespace tarn {

// Which pick-ups count towards a quest; None counts every kind.
enum class BonusType {
  Pumpkin = 0,
  ChristmasMain = 1,
  ChristmasTree = 2,
  Christmas_deer = 3,
  Christmas_santa = 4,
  None = 5,
  Sakura_Spirit = 6,
  PoliceChasePolicePickup = 7
};

// The season and role of a quest; callers look quests up by it.
enum class QuestType {
  None = 0,
  Halloween = 1,
  ChristmasTree = 2,
  ChristmasDeer = 3,
  ChristmasSanta = 4,
  ChristmasMain = 5,
  Christmas = 6,
  SakuraSpirit = 7
};

std::string_view ToString(BonusType value);
std::string_view ToString(QuestType value);

struct DailyQuestConfigSE {
  int ID = 0;
  int GoalProgress = 0;   // bonuses that complete the quest
  std::string startDate;  // "dd.MM.yyyy"
  std::string endDate;    // "dd.MM.yyyy"
  int rewardID = 0;
  tarn::BonusType BonusType = tarn::BonusType::Pumpkin;
  tarn::QuestType QuestType = tarn::QuestType::None;
  TARN_FIELDS(ID, GoalProgress, startDate, endDate, rewardID, BonusType, QuestType)

  bool operator==(const DailyQuestConfigSE&) const = default;
};

struct DailyQuestConfigCatalogSE {
  std::vector<DailyQuestConfigSE> Configs;
  TARN_FIELDS(Configs)
};

namespace quest_json_detail {
// An enumerator by name (any letter case) or by number; throws LibraryJsonException.
int ReadEnumerator(const nlohmann::json& j, std::string_view typeName, int count,
                   std::string_view (*name)(int));
std::string_view BonusTypeName(int value);
std::string_view QuestTypeName(int value);
}  // namespace quest_json_detail

// The catalogue spells both kinds by enumerator name, as its authors write them.
template <>
struct LibraryJson<BonusType> {
  static void Write(engine::JsonWriter& w, BonusType v) { w.String(ToString(v)); }
  static void Read(const nlohmann::json& j, BonusType& v) {
    v = static_cast<BonusType>(
        quest_json_detail::ReadEnumerator(j, "BonusType", 8, &quest_json_detail::BonusTypeName));
  }
};

template <>
struct LibraryJson<QuestType> {
  static void Write(engine::JsonWriter& w, QuestType v) { w.String(ToString(v)); }
  static void Read(const nlohmann::json& j, QuestType& v) {
    v = static_cast<QuestType>(
        quest_json_detail::ReadEnumerator(j, "QuestType", 8, &quest_json_detail::QuestTypeName));
  }
};

}  // namespace tarn
