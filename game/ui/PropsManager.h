#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The main menu's event props.
class PropsManager : public engine::Component {
 public:
  // Creates the props of the quests in their date range.
  virtual void SpawnProps();
};

}  // namespace tarn
