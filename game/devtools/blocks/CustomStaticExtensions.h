#pragma once

// The game's hidden-menu blocks: cheat and test buttons for the player's cars, career
// stage, money, chase stars, puzzles and fuel, and the time panel. Each is built once,
// when the window is built, and keeps its small state in its click action.

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class GameObject;
}
namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class CustomStaticExtensions {
 public:
  CustomStaticExtensions() = delete;

  static constexpr float HEIGHT_LABEL = 25.0F;  // one text line
  static constexpr float HEIGHT_ROW = 50.0F;    // one button row

  // Tells when the object it sits on is enabled or disabled: blocks hear the window open.
  class ActivationHandler : public engine::Component {
   public:
    engine::Event<> OnEnabled;
    engine::Event<> OnDisabled;

    void OnEnable() override { OnEnabled.Invoke(); }
    void OnDisable() override { OnDisabled.Invoke(); }
    bool WantsFrameCallbacks() const override { return false; }
  };

  // The handler on `target`, added when there is none.
  static ActivationHandler* GetActivationHandler(engine::GameObject* target);

  static void UnlockAllCars(engine::ui::RectTransform* row);
  static void UpCareerStage(engine::ui::RectTransform* row);
  static void AddMoney(engine::ui::RectTransform* row);
  static void AddChaseStars(engine::ui::RectTransform* row);
  static void AddPuzzles(engine::ui::RectTransform* row);
  static void AddFuel(engine::ui::RectTransform* row);
  static void SpendFuel(engine::ui::RectTransform* row);
  // The time panel below the rows; returns the content height plus 100.
  static float RegisterTimeServiceBlock(engine::ui::RectTransform* content, float height);

  // "Current time: 14:03:09 Monday, 07.04.2025".
  static std::string TimeText();
};

class DefaultStaticExtensions {
 public:
  DefaultStaticExtensions() = delete;

  static constexpr std::string_view ClearLabel = "Clear Preference Store";

  // Deletes every key of the preference store; nothing else is told.
  static void ClearPreferenceStore(engine::ui::RectTransform* row);
  // Switches the test overlay, made on first use.
  static void TestHelper_Proto(engine::ui::RectTransform* row);
};

}  // namespace tarn
