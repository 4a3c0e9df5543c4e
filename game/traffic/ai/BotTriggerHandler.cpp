/*
 * Passes a bot car's trigger contacts on to the handler of the AIBotBase above it, which Start
 * must have looked up first.
 */
#include "game/traffic/ai/BotTriggerHandler.h"

#include "game/traffic/ai/AIBotBase.h"

namespace tarn {

void BotTriggerHandler::Start() {
  // The trigger may sit on a child of the car.
  const AIBotBase* bot = GetComponentInParent<AIBotBase>();
  // Stays null without a bot or a handler, and the contacts are then ignored.
  _triggerHandler = bot != nullptr ? bot->GetTriggerHandler() : nullptr;
}

void BotTriggerHandler::OnTriggerEnter(engine::Collider& other) {
  if (_triggerHandler) _triggerHandler->TriggerEnter(other);
}

void BotTriggerHandler::OnTriggerStay(engine::Collider& other) {
  if (_triggerHandler) _triggerHandler->TriggerStay(other);
}

void BotTriggerHandler::OnTriggerExit(engine::Collider& other) {
  if (_triggerHandler) _triggerHandler->TriggerExit(other);
}

}  // namespace tarn
