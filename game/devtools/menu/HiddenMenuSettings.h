#pragma once

#include <memory>

#include "engine/json/Fields.h"

namespace tarn {

// The hidden menu's sorting orders ("Dev/HiddenMenuSettings").
struct HiddenMenuSettings {
  static constexpr const char* Path = "Dev/HiddenMenuSettings";

  int _rootCanvasSortingOrder = 30000;
  int _mainWindowSortingOrder = 32766;
  TARN_FIELDS(_rootCanvasSortingOrder, _mainWindowSortingOrder)

  int RootCanvasSortingOrder() const { return _rootCanvasSortingOrder; }
  int MainWindowSortingOrder() const { return _mainWindowSortingOrder; }

  // The asset, or null when it is missing.
  static std::shared_ptr<HiddenMenuSettings> Load();
};

}  // namespace tarn
