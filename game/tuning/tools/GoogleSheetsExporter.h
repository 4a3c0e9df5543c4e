#pragma once

// A developer tool: sends the tuning catalogue as JSON to a spreadsheet web script
// so designers can review the prices, and describes the rows that come back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"
#include "engine/json/Fields.h"
#include "engine/json/JsonUtility.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn::TuningSheets {

struct TuningInfo {
  std::int32_t ItemID = 0;
  std::string GlobalItemInfo;  // the granted game item's id, or "null"
  tarn::UnlockType UnlockType = tarn::UnlockType::Free;
  std::int32_t Price = 0;
  TARN_FIELDS(ItemID, GlobalItemInfo, UnlockType, Price)

  TuningInfo() = default;
  TuningInfo(int id, tarn::UnlockType unlockType, std::string itemInfo, int price)
      : ItemID(id), GlobalItemInfo(std::move(itemInfo)), UnlockType(unlockType), Price(price) {}
};

struct CarTuning {
  tarn::TuningCategory TuningCategory = tarn::TuningCategory::None;
  tarn::TuningType TuningType = tarn::TuningType::wheel;
  std::vector<TuningSheets::TuningInfo> TuningInfo;
  bool isDefault = false;
  TARN_FIELDS(TuningCategory, TuningType, TuningInfo, isDefault)

  CarTuning() = default;
  CarTuning(tarn::TuningCategory category, tarn::TuningType type, const std::vector<BaseTuningInfo*>& infos);
};

struct AllInfo {
  std::string ID;
  std::vector<TuningSheets::CarTuning> CarTuning;
  TARN_FIELDS(ID, CarTuning)

  AllInfo() = default;
  AllInfo(std::string id, std::vector<TuningSheets::CarTuning> tuning)
      : ID(std::move(id)), CarTuning(std::move(tuning)) {}
};

struct AllCarsInfo {
  std::string targetSheet = "CarTuningSettings";
  std::vector<AllInfo> Info;
  TARN_FIELDS(targetSheet, Info)
};

struct ItemInfoFromGoogleSheet {
  std::string CarID;
  tarn::TuningCategory TuningCategory = tarn::TuningCategory::None;
  tarn::TuningType TuningType = tarn::TuningType::wheel;
  std::int32_t ItemID = 0;
  std::string GlobalItemID;
  tarn::UnlockType UnlockType = tarn::UnlockType::Free;
  std::int32_t Price = 0;
  TARN_FIELDS(CarID, TuningCategory, TuningType, ItemID, GlobalItemID, UnlockType, Price)
};

// The catalogue's per-car settings and the export made of them.
struct CarsTuningData {
  std::vector<CarTuningSettings> CarsTuningSettings;
  AllCarsInfo AllCars;
  int Count() const { return static_cast<int>(CarsTuningSettings.size()); }
  // One entry per car, one record per category that has elements.
  static AllCarsInfo Export(const std::vector<tarn::CarTuningSettings>& settings);
};

struct GoogleSheetData {
  std::string result;
  std::vector<ItemInfoFromGoogleSheet> tuning_data;
  TARN_FIELDS(result, tuning_data)
};

class GoogleSheetsExporter {
 public:
  GoogleSheetsExporter() = delete;

  // The web script's address, from the developer's environment; never committed or
  // logged. It must be https (plain http only to a loopback host, for tests).
  static constexpr std::string_view UrlSetting = "TARN_TUNING_SHEETS_URL";
  static constexpr int RedirectLimit = 5;

  // The setting's address when it is usable; nothing (logged) otherwise.
  static std::optional<std::string> webAppUrl();

  template <class T>
  static engine::Task<> UploadData(T data) {
    co_await UploadData(engine::JsonUtility::ToJson(data, true));
  }
  static engine::Task<> UploadData(std::string json);
};

}  // namespace tarn::TuningSheets
