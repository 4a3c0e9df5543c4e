/*
 * Reads and writes the saved login record as JSON. Parse refuses a record with badly typed or
 * out-of-range fields instead of filling in defaults, and removes repeated dates before handing it
 * on.
 */
#include "game/events/sevenday/RewardsData.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/json/JsonUtility.h"

namespace tarn {

std::optional<DailyRewardData> DailyRewardData::Parse(const std::string& text) {
  DailyRewardData record;
  try {
    const engine::Json parsed = engine::JsonUtility::Parse(text);
    // The reader passes over a field of another type; here that would lose the days.
    const auto dates = parsed.find("loginDates");
    // An absent field is accepted and leaves the record's default; one entry that is not a string
    // rejects the whole text.
    if (dates != parsed.end() &&
        (!dates->is_array() ||
         !std::all_of(dates->begin(), dates->end(), [](const engine::Json& d) { return d.is_string(); })))
      return std::nullopt;
    const auto progress = parsed.find("rewardProgress");
    // Read as 64 bits so that a value above the 32-bit maximum is seen before it is narrowed.
    if (progress != parsed.end() &&
        (!progress->is_number_integer() ||
         progress->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    engine::JsonUtility::ReadRecord(parsed, record);
  } catch (const engine::JsonException&) {
    return std::nullopt;
  }
  if (record.rewardProgress < 0) return std::nullopt;
  std::vector<std::string> distinct;
  distinct.reserve(record.loginDates.size());
  // The first occurrence is kept and the order preserved: dates A, B, A become A, B.
  for (std::string& date : record.loginDates)
    if (std::find(distinct.begin(), distinct.end(), date) == distinct.end())
      distinct.push_back(std::move(date));
  record.loginDates = std::move(distinct);
  return record;
}

std::string DailyRewardData::ToJson() const { return engine::JsonUtility::ToJson(*this); }

}  // namespace tarn
