/*
 * Connects a menu button to the hub's link confirmation and shows a bonus badge while
 * AdditionalParamsService::TelegramLink() is false. The badge is read again on every enable, so it
 * catches up after the menu was hidden.
 */
#include "game/ui/menu/Contacts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/run/Linker.h"
#include "game/ui/menu/MenuController.h"

namespace tarn {

void Contacts::Start() { UpdateFirstLinkReward(); }

void Contacts::OnEnable() {
  UpdateFirstLinkReward();
  if (engine::ui::Button* b = button.Get()) clickListener_ = b->onClick.AddListener([this] { Click(); });
}

void Contacts::OnDisable() {
  if (engine::ui::Button* b = button.Get()) b->onClick.RemoveListener(clickListener_);
  clickListener_ = 0;
}

void Contacts::UpdateFirstLinkReward() {
  if (engine::GameObject* badge = firstLink.Get()) badge->SetActive(!AdditionalParamsService::TelegramLink());
}

// Without a linker or a hub the tap is ignored.
void Contacts::Click() {
  tarn::Linker* linker = tarn::Linker::Instance();
  if (linker == nullptr) return;
  if (tarn::MenuController* hub = linker->MenuController.Get()) hub->ConfirmUrl(link);
}

}  // namespace tarn
