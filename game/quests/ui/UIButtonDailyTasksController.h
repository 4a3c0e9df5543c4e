#pragma once

// The main menu's daily-tasks button: the time left of its quest, written once at
// start, and the picture of the current quest reward, redrawn whenever the quests or
// the reward change. Hidden while no quest is active.

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TimeSpan.h"
#include "engine/render/Sprite.h"

namespace tarn::engine::ui {
class Button;
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class DailyQuestModel;

class UIButtonDailyTasksView : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _textHeader;
  engine::Ref<engine::ui::RichText> _textTimer;
  engine::Ref<engine::ui::Image> _mainImage;
  engine::Ref<engine::ui::Button> _button;

  UIButtonDailyTasksView& SetTimerText(std::string_view text);
  UIButtonDailyTasksView& SetHeader(std::string_view text);
  UIButtonDailyTasksView& SetMainImage(engine::SpritePtr sprite);
  UIButtonDailyTasksView& SetEnableButton(bool enabled);
  UIButtonDailyTasksView& SetMainText(std::string_view /*text*/) { return *this; }

  bool WantsFrameCallbacks() const override { return false; }
};

class UIButtonDailyTasksController : public engine::Component {
 public:
  int _questID = 0;
  engine::Ref<UIButtonDailyTasksView> _uIButtonDailyTasks;
  std::string _dayText;
  std::string _hourText;
  engine::TimeSpan timeSpan;  // the time left, computed at start

  // "{0}{1}. {2}{3}." with the whole days, the day unit, the hours and the hour unit.
  static std::string FormatTimeLeft(const engine::TimeSpan& left, std::string_view day,
                                    std::string_view hour);

  void Refresh();

  void Start() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  DailyQuestModel* _dailyQuestModel = nullptr;
  engine::Subscription _replaced, _unlocked, _completed, _claimed;
};

}  // namespace tarn
