#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "platform/analytics/AnalyticsClient.h"

namespace tarn {

class Quest;

// Quest-screen hooks kept for their callers; they report nothing.
class PlayerAnalytics : public engine::Component {
 public:
  void SendDailyTasksClick() {}
  void SendRewardReceived(std::string_view name, int id) {}
  void SendTaskCompleted(const Quest& quest) {}
};

// The main menu's analytics component; it does nothing at creation.
class MainMenuAnalytics : public engine::Component {};

// An event that could not be sent, as a record; nothing uses it.
struct LostEvent {
  std::string Name;
  platform::AnalyticsParameters Parameters;
};

}  // namespace tarn
