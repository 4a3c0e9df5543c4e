#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "platform/remoteconfig/ClientTask.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

// Fetches the analytics installation id once the analytics client is available, so the
// player can quote it to support. The id is never logged.
class FirebaseUserID : public engine::Component {
 public:
  static constexpr std::string_view Empty = "empty";

  // Puts one on the menu scene.
  static void InstallMenuObject();

  static const std::string& UserID();
  static const std::string& ProjectID();

  void Start() override;

 private:
  engine::Task<> Fetch();
  platform::ClientTask<std::string> _task;
};

// Copies the id to the clipboard; the button rests for 2 s after each copy.
class CopyFirebaseUserID : public engine::Component {
 public:
  static constexpr float CooldownSeconds = 2.0F;

  engine::Ref<engine::ui::Button> btn;

  void Awake() override;

 private:
  void Copy();
  engine::Task<> Rest();
};

}  // namespace tarn
