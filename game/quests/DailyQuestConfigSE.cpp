#include "game/quests/DailyQuestConfigSE.h"

#include <cctype>

namespace tarn {

namespace quest_json_detail {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int ReadEnumerator(const nlohmann::json& j, std::string_view typeName, int count,
                   std::string_view (*name)(int)) {
  if (j.is_string()) {
    const auto& text = j.get_ref<const std::string&>();
    for (int value = 0; value < count; ++value)
      if (EqualsIgnoreCase(text, name(value))) return value;
    throw LibraryJsonException("Error converting value \"" + text + "\" to type '" + std::string(typeName) +
                               "'");
  }
  int value = 0;
  LibraryJson<int>::Read(j, value);
  return value;
}

std::string_view BonusTypeName(int value) { return ToString(static_cast<BonusType>(value)); }
std::string_view QuestTypeName(int value) { return ToString(static_cast<QuestType>(value)); }

}  // namespace quest_json_detail

std::string_view ToString(BonusType value) {
  switch (value) {
    case BonusType::Pumpkin:
      return "Pumpkin";
    case BonusType::ChristmasMain:
      return "ChristmasMain";
    case BonusType::ChristmasTree:
      return "ChristmasTree";
    case BonusType::Christmas_deer:
      return "Christmas_deer";
    case BonusType::Christmas_santa:
      return "Christmas_santa";
    case BonusType::None:
      return "None";
    case BonusType::Sakura_Spirit:
      return "Sakura_Spirit";
    case BonusType::PoliceChasePolicePickup:
      return "PoliceChasePolicePickup";
  }
  return {};
}

std::string_view ToString(QuestType value) {
  switch (value) {
    case QuestType::None:
      return "None";
    case QuestType::Halloween:
      return "Halloween";
    case QuestType::ChristmasTree:
      return "ChristmasTree";
    case QuestType::ChristmasDeer:
      return "ChristmasDeer";
    case QuestType::ChristmasSanta:
      return "ChristmasSanta";
    case QuestType::ChristmasMain:
      return "ChristmasMain";
    case QuestType::Christmas:
      return "Christmas";
    case QuestType::SakuraSpirit:
      return "SakuraSpirit";
  }
  return {};
}

}  // namespace tarn
