/*
 * Collects scene objects of the main menu as public references on one component, which adds no
 * logic of its own: the fields are filled from outside, and a reference nobody sets stays empty.
 */
#pragma once

#include "engine/core/Object.h"

namespace tarn {

// References to the main menu's elements, for the scene's author; no code reads them.
class MainMenuUIManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Currency;
  engine::Ref<engine::GameObject> IconProfile;
  engine::Ref<engine::GameObject> NicknameHolder;
  engine::Ref<engine::GameObject> SettingsBtn;
  engine::Ref<engine::GameObject> LobbyFrame;
  engine::Ref<engine::GameObject> NextCarBtn;
  engine::Ref<engine::GameObject> BeforeCarBtn;
  engine::Ref<engine::GameObject> TuningBtn;
  engine::Ref<engine::GameObject> ContactsBtn;
  engine::Ref<engine::GameObject> PlayBtn;
  engine::Ref<engine::GameObject> EventButtonPosition;
  engine::Ref<engine::GameObject> PreviewButton;
  engine::Ref<engine::GameObject> BuyBtn;
  engine::Ref<engine::GameObject> AdRewardBtn;
  engine::Ref<engine::GameObject> ComingSoon;
  engine::Ref<engine::GameObject> FreeMoneyButton;

  // The component holds data and has nothing to do per frame, so it asks the engine for no frame
  // callbacks.
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
