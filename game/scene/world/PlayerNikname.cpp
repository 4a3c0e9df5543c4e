/*
 * Puts name plates on cars. AddTo registers a factory for the plate and adds the component; Awake
 * decides whether this car gets a plate and fills in its text; LateUpdate turns a finished plate
 * to the camera. The plates share one material, held in the application's statics.
 */
#include "game/scene/world/PlayerNikname.h"

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {
struct PlateAssets {
  engine::MaterialPtr material;
};
}  // namespace

const engine::MaterialPtr& PlayerNikname::PlateMaterial() {
  engine::MaterialPtr& material = engine::Statics<PlateAssets>().material;
  // Made on the first call and returned by later ones, so a change to it shows on all plates at
  // once.
  if (!material) {
    material = engine::Material::Create("Text/Distance Field");
    material->SetName("NicknamePlate");
  }
  return material;
}

PlayerNikname* PlayerNikname::AddTo(engine::GameObject* car) {
  if (car == nullptr) return nullptr;
  // A null result means the path is not registered yet, so later cars skip this block.
  if (engine::Resources::LoadTemplate(PlateTemplatePath) == nullptr) {
    engine::Resources::RegisterTemplate(PlateTemplatePath, [] {
      engine::GameObject* plate = engine::ui::CreateUIObject("NicknamePlate");
      plate->transform()->SetLocalPosition({0.0f, PlateHeight, 0.0f});
      auto* text = plate->AddComponent<engine::ui::WorldText>();
      text->SetAlignment(engine::ui::TextAlignmentOptions::Center);
      text->SetFontSize(4.0f);
      text->SetMaterial(PlateMaterial());
      return plate;
    });
  }
  auto* nickname = car->AddComponent<PlayerNikname>();
  // Set only after the component is added, while Awake makes no plate without it: a plate needs
  // Awake to run after this line.
  nickname->_nicknameObject = engine::Resources::LoadTemplate(PlateTemplatePath);
  return nickname;
}

void PlayerNikname::Awake() {
  currentView = GetComponent<platform::mp::NetworkView>();
  const platform::mp::NetworkView* view = currentView.Get();
  if (view == nullptr || view->IsMine() || !AdditionalParamsService::ItsOnline()) return;
  if (_nicknameObject == nullptr) return;
  engine::GameObject* plate = engine::Instantiate(*_nicknameObject, transform());
  engine::ui::WorldText* text =
      plate != nullptr ? plate->GetComponentInChildren<engine::ui::WorldText>(true) : nullptr;
  if (text == nullptr) return;
  // Another player typed this name: markup in it is shown as typed, never applied.
  text->SetRichText(false);
  const platform::mp::Player* controller = view->Controller();
  // A view without a controller still gets its plate, with empty text.
  text->SetText(controller != nullptr ? controller->nickName : std::string());
  // Stored last: LateUpdate tests this reference alone, so it skips cars that left Awake early.
  nicknameText = text;
}

void PlayerNikname::LateUpdate() {
  if (Loading::IsMainMenu()) return;
  engine::ui::WorldText* text = nicknameText.Get();
  if (text == nullptr) return;
  if (const engine::Camera* camera = _camera.Get()) {
    text->transform()->LookAt(camera->transform()->position());
  } else {
    // Used from the next frame on.
    _camera = engine::Camera::main();
  }
}

}  // namespace tarn
