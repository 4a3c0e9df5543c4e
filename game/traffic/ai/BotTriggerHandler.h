#pragma once

// Hands the trigger contacts of a bot car to its AIBotBase's brain, when that brain
// follows them.

#include <memory>

#include "engine/core/Object.h"
#include "game/traffic/ai/AIBotBrains.h"

namespace tarn {

class BotTriggerHandler : public engine::Component {
 public:
  std::shared_ptr<IAITriggerHandler> _triggerHandler;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace tarn
