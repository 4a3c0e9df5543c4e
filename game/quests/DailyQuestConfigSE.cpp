/*
 * Maps the two quest enums to text and back for the catalogue's JSON. Reading a string tries the
 * numbers from 0 upwards, asks a name function for each one's text and stops at the first match.
 * The name functions wrap the ToString tables, so writing and reading share one spelling.
 */
#include "game/quests/DailyQuestConfigSE.h"

#include <cctype>

#include "engine/text/EnumNames.h"

namespace tarn {

namespace quest_json_detail {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is defined only for unsigned char values and EOF, so a plain negative char must be
  // cast first.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// The count must be one past the highest enumerator: with 8, the values 0 to 7 are tried, so
// "sakuraspirit" as a QuestType gives 7. A new enumerator needs a larger count at the callers as
// well as a table row.
int ReadEnumerator(const nlohmann::json& j, std::string_view typeName, int count,
                   std::string_view (*name)(int)) {
  if (j.is_string()) {
    const auto& text = j.get_ref<const std::string&>();
    for (int value = 0; value < count; ++value)
      if (EqualsIgnoreCase(text, name(value))) return value;
    throw LibraryJsonException("Error converting value \"" + text + "\" to type '" + std::string(typeName) +
                               "'");
  }
  // The count limits names only; a number is returned as read.
  int value = 0;
  LibraryJson<int>::Read(j, value);
  return value;
}

std::string_view BonusTypeName(int value) { return ToString(static_cast<BonusType>(value)); }
std::string_view QuestTypeName(int value) { return ToString(static_cast<QuestType>(value)); }

}  // namespace quest_json_detail

std::string_view ToString(BonusType value) {
  static constexpr engine::EnumName<BonusType> kNames[] = {
      {BonusType::Pumpkin, "Pumpkin"},
      {BonusType::ChristmasMain, "ChristmasMain"},
      {BonusType::ChristmasTree, "ChristmasTree"},
      {BonusType::Christmas_deer, "Christmas_deer"},
      {BonusType::Christmas_santa, "Christmas_santa"},
      {BonusType::None, "None"},
      {BonusType::Sakura_Spirit, "Sakura_Spirit"},
      {BonusType::PoliceChasePolicePickup, "PoliceChasePolicePickup"},
  };
  return engine::EnumNameOr(value, kNames, "");
}

std::string_view ToString(QuestType value) {
  static constexpr engine::EnumName<QuestType> kNames[] = {
      {QuestType::None, "None"},
      {QuestType::Halloween, "Halloween"},
      {QuestType::ChristmasTree, "ChristmasTree"},
      {QuestType::ChristmasDeer, "ChristmasDeer"},
      {QuestType::ChristmasSanta, "ChristmasSanta"},
      {QuestType::ChristmasMain, "ChristmasMain"},
      {QuestType::Christmas, "Christmas"},
      {QuestType::SakuraSpirit, "SakuraSpirit"},
  };
  return engine::EnumNameOr(value, kNames, "");
}

}  // namespace tarn
