/*
 * Builds the rating pop-up and runs it from star choice to completion. Choosing a star fills the
 * row and enables the OK button; a high choice, or any choice by an organic user, also starts the
 * store's review flow. Both the OK button and a finished review flow end in Confirm, which records
 * completion and hides the pop-up. A separate button component asks the handler to show it.
 */
#include "game/core/prompts/RateUsController.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/RateUsViewService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/ui/UiBuilder.h"
#include "platform/store/ReviewClient.h"

namespace tarn {

void RateUsController::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(RateUsViewService::PopUpPath), [] {
    using engine::ui::RectTransform;
    engine::GameObject* root = engine::ui::CreateUIObject("[RateUs]");
    UiBuilder::AddCanvas(root, CanvasSortingOrder);
    auto* rootRect = root->GetComponent<RectTransform>();
    // The shade takes every tap outside the window.
    UiBuilder::AddImage(UiBuilder::Stretched(rootRect, "Shade"),
                        UiBuilder::Sprite("RateUsShade", UiBuilder::ReferenceResolution));
    RectTransform* window =
        UiBuilder::Child(rootRect, "Window", UiBuilder::Center, {0.0F, 0.0F}, {1000.0F, 560.0F});
    UiBuilder::AddImage(window, UiBuilder::Sprite("RateUsWindow", {1000.0F, 560.0F}));
    UiBuilder::AddLabel(window, "Title", "Enjoying the game?", "RateUsTitle", {0.0F, 180.0F},
                        {900.0F, 100.0F}, 48.0F);
    // Added before the stars and buttons so that the builder can store their references in it as
    // they are made.
    auto* controller = root->AddComponent<RateUsController>();
    for (int i = 0; i < 5; ++i) {
      const std::string name = "Star" + std::to_string(i + 1);
      // Centres run from -320 to 320 in steps of 160, leaving a gap of 20 between stars 140 wide.
      RectTransform* rect =
          UiBuilder::Child(window, name, UiBuilder::Center, {-320.0F + 160.0F * static_cast<float>(i), 20.0F},
                           {140.0F, 140.0F});
      engine::ui::Image* image = UiBuilder::AddImage(rect, UiBuilder::Sprite("RateUsStar", {140.0F, 140.0F}));
      auto* toggle = rect->gameObject()->AddComponent<engine::ui::Toggle>();
      toggle->SetTargetGraphic(image);
      // Sets the starting state without raising onValueChanged.
      toggle->SetIsOnWithoutNotify(false);
      // The position in this list is the star's index, which ChooseStar compares with the chosen
      // one.
      controller->_toggles.emplace_back(toggle);
    }
    controller->_ok = UiBuilder::AddButton(window, "OkButton", "Rate", "RateUsOk", UiBuilder::Center,
                                           {-180.0F, -180.0F}, {300.0F, 100.0F});
    controller->_close = UiBuilder::AddButton(window, "CloseButton", "Close", "Close", UiBuilder::Center,
                                              {180.0F, -180.0F}, {300.0F, 100.0F});
    return root;
  });
}

void RateUsController::OnEnable() {
  const engine::Ref<RateUsController> self(this);
  if (engine::ui::Button* ok = _ok.Get()) {
    _okListener = ok->onClick.AddListener([self] {
      if (RateUsController* c = self.Get()) c->Confirm();
    });
    // Rating needs a choice first; ChooseStar enables the button again.
    ok->SetInteractable(false);
  }
  if (engine::ui::Button* close = _close.Get()) {
    _closeListener = close->onClick.AddListener([self] {
      if (RateUsController* c = self.Get()) c->Close();
    });
  }
  _starListeners.clear();
  for (std::size_t i = 0; i < _toggles.size(); ++i) {
    engine::ui::Toggle* toggle = _toggles[i].Get();
    // A missing toggle still gets an entry, 0, so listener positions keep matching toggle
    // positions.
    _starListeners.push_back(toggle == nullptr ? 0
                                               : toggle->onValueChanged.AddListener([self, i](bool /*on*/) {
                                                   if (RateUsController* c = self.Get())
                                                     c->ChooseStar(static_cast<int>(i));
                                                 }));
  }
}

void RateUsController::OnDisable() {
  if (engine::ui::Button* ok = _ok.Get()) ok->onClick.RemoveListener(_okListener);
  if (engine::ui::Button* close = _close.Get()) close->onClick.RemoveListener(_closeListener);
}

// Fills the row up to the chosen star: index 2 turns on stars 0 to 2 and turns off 3 and 4.
// Calling SetIsOn can raise onValueChanged and so re-enter this method; _isUpdating makes those
// nested calls return at once, otherwise the last star changed would replace the player's choice.
void RateUsController::ChooseStar(int index) {
  if (_isUpdating) return;
  _isUpdating = true;
  if (engine::ui::Button* ok = _ok.Get()) ok->SetInteractable(true);
  for (std::size_t i = 0; i < _toggles.size(); ++i)
    if (engine::ui::Toggle* toggle = _toggles[i].Get()) toggle->SetIsOn(static_cast<int>(i) <= index);
  _lastindex = index;
  _isUpdating = false;
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::RateUsStartSelecting);
  // The index counts from 0, so this means four or five stars; for organic users one star is
  // enough.
  if (index > 2 || OrganicAdGrace::IsOrganicUser()) RunReviewFlow();
}

// Runs two asynchronous steps, requesting the review info and then launching the flow with it. An
// error in either is logged and ends the chain, leaving the pop-up open with the OK button still
// usable.
void RateUsController::RunReviewFlow() {
  const engine::Ref<RateUsController> self(this);
  const std::shared_ptr<platform::IReviewClient> store = platform::ReviewClient::DefaultInstance();
  // The callback holds its own shared pointer to the client because it needs it for the launch
  // after this method has returned.
  store->RequestReviewFlow([self, store](platform::ReviewErrorCode error,
                                         std::shared_ptr<platform::ReviewInfo> info) {
    if (error != platform::ReviewErrorCode::NoError) {
      engine::Debug::LogError(engine::FormatString("RequestReviewFlow failed: {0}", static_cast<int>(error)));
      return;
    }
    store->LaunchReviewFlow(std::move(info), [self](platform::ReviewErrorCode launched) {
      if (launched != platform::ReviewErrorCode::NoError) {
        engine::Debug::LogError(
            engine::FormatString("LaunchReviewFlow failed: {0}", static_cast<int>(launched)));
        return;
      }
      // The pop-up may be gone by the time the store answers, so the coroutine starts only if the
      // Ref still resolves.
      if (RateUsController* c = self.Get()) engine::StartCoroutine(*c, c->ConfirmAfterReview());
    });
  });
}

engine::Task<> RateUsController::ConfirmAfterReview() {
  co_await engine::WaitForSeconds(ConfirmDelaySeconds);
  Confirm();
}

// Reached from the OK button and from the end of the review flow. The completion flag is written
// before the pop-up is hidden; Close alone leaves that flag untouched, so dismissing the window
// does not count as rating.
void RateUsController::Confirm() {
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::RateUsTransitionClick);
  engine::PlayerPrefs::SetInt(RateUsHandler::RateUsCompleteKey, 1);
  Close();
}

void RateUsController::Close() { RateUsHandler::Hide(); }

void RateUsButton::OnEnable() {
  engine::ui::Button* button = mButton.Get();
  if (button == nullptr) return;
  // The listener captures nothing from this component, so it needs no Ref; the handle is kept for
  // OnDisable to remove it, which prevents a second subscription when the component is enabled
  // again.
  _listener = button->onClick.AddListener([] {
    engine::Debug::Log("RateUsHandler - Show Rate Us after 5 sessions");
    RateUsHandler::TryShowRateUs();
  });
}

void RateUsButton::OnDisable() {
  if (engine::ui::Button* button = mButton.Get()) button->onClick.RemoveListener(_listener);
}

}  // namespace tarn
