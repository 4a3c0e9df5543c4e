#pragma once

#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// The money paid per finishing place of a competitive race.
struct FinishRaceData {
  std::vector<int> _currencyByPosition;
  TARN_FIELDS(_currencyByPosition)

  // The entry at `index`, or 0 beyond the table (and for a negative index).
  int GetCurrencyByPosition(int index) const {
    return index >= 0 && index < static_cast<int>(_currencyByPosition.size()) ? _currencyByPosition[index]
                                                                              : 0;
  }
};

}  // namespace tarn
