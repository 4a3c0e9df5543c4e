#pragma once

#include <string>
#include <string_view>

#include "engine/json/Fields.h"

namespace tarn {

// A named identity asset: two things are the same when they hold the same asset
// (loaded once per path), and `ID` is the text other data keys on (a car's key).
class ScriptableID {
 public:
  const std::string& ID() const { return _id; }
  // The editor's action: the asset's own name becomes its id.
  void SetIdFromName(std::string_view assetName) { _id = assetName; }

  std::string _id;
  TARN_FIELDS(_id)
};

}  // namespace tarn
