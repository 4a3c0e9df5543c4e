#pragma once

namespace tarn {

// Marks a panel the in-race main interface can find through its registry
// (MainUIController::Register). It has no members; the registry tells panels apart by
// their run-time type.
class IPanel {
 public:
  virtual ~IPanel() = default;
};

}  // namespace tarn
