/*
 * Builds the seven-day reward's UI in code: a handler object with its own canvas and, on request,
 * the panel it opens. Build registers BuildPanel under PanelPath, so a reward item whose
 * OpenContentPath is that path gets this panel from the handler's template load. The builders
 * create objects, fill the components' public fields and wire the clicks; showing, claiming and
 * hiding are left to SevenDayHandler and RewardItemHandler.
 */
#include "game/events/sevenday/SevenDayObjects.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/events/sevenday/RewardItemHandler.h"
#include "game/events/sevenday/SevenDayHandler.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

// Slots 220 wide at a step of 240 leave gaps of 20. The outer ones reach 720 + 110 = 830 from the
// centre, inside the window's half width of 850, so a wider slot or an eighth day needs a new
// layout.
constexpr glm::vec2 kDaySize{220.0F, 300.0F};

// Makes one of the two views that share a day's slot. Without withGlow this function leaves
// _glowEffect unassigned, so code that uses it has to allow for that.
ElementView* AddDayView(RectTransform* parent, const std::string& name, bool withGlow) {
  RectTransform* rect = UiBuilder::Stretched(parent, name);
  auto* view = rect->gameObject()->AddComponent<ElementView>();
  RectTransform* active = UiBuilder::Stretched(rect, "Active");
  UiBuilder::AddImage(active, UiBuilder::Sprite("SevenDayActive", kDaySize));
  view->_active = active->gameObject();
  view->_dayCounter = UiBuilder::AddLabel(rect, "DayCounter", "", "", {0.0F, 110.0F}, {200.0F, 50.0F});
  RectTransform* container =
      UiBuilder::Child(rect, "Container", UiBuilder::Center, {0.0F, -60.0F}, {200.0F, 60.0F});
  view->_container = container->gameObject();
  view->_dayRewardDescription =
      UiBuilder::AddLabel(container, "Amount", "", "", {0.0F, 0.0F}, {200.0F, 60.0F});
  if (withGlow) {
    engine::ui::Image* glow =
        UiBuilder::AddImage(UiBuilder::Stretched(rect, "Glow"), UiBuilder::Sprite("SevenDayGlow", kDaySize));
    glow->SetEnabled(false);
    view->_glowEffect = glow;
  }
  return view;
}

engine::GameObject* BuildPanel() {
  engine::GameObject* root = engine::ui::CreateUIObject("[SevenDayRewardPanel]");
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  // The shade takes every tap outside the window.
  UiBuilder::AddImage(UiBuilder::Stretched(rootRect, "Shade"),
                      UiBuilder::Sprite("SevenDayShade", UiBuilder::ReferenceResolution));
  RectTransform* window =
      UiBuilder::Child(rootRect, "Window", UiBuilder::Center, {0.0F, 0.0F}, {1700.0F, 800.0F});
  UiBuilder::AddImage(window, UiBuilder::Sprite("SevenDayWindow", {1700.0F, 800.0F}));

  auto* panel = root->AddComponent<RewardItemHandler>();
  panel->_data = engine::Resources::Load<RewardsData>(RewardsData::AssetPath);
  for (int day = 0; day < SevenDayObjects::DayViews; ++day) {
    // Day 0 sits at -720, day 3 at 0 and day 6 at 720, which centres the row; the start value
    // suits seven views only.
    const float x = -720.0F + 240.0F * static_cast<float>(day);
    RectTransform* slot =
        UiBuilder::Child(window, "Day" + std::to_string(day + 1), UiBuilder::Center, {x, 20.0F}, kDaySize);
    UiBuilder::AddImage(slot, UiBuilder::Sprite("SevenDayBackground", kDaySize));
    // Both lists grow once per pass, so the same index in each refers to the same day.
    panel->_daysBackground.emplace_back(AddDayView(slot, "Background", false));
    panel->_daysActiveItems.emplace_back(AddDayView(slot, "Reward", true));
  }
  engine::ui::Button* claim = UiBuilder::AddButton(window, "claimButton", "Claim", "Claim", UiBuilder::Center,
                                                   {0.0F, -290.0F}, {360.0F, 110.0F});
  panel->_claimButton = claim;
  const engine::Ref<RewardItemHandler> self(panel);
  claim->onClick.AddListener([self] {
    if (RewardItemHandler* p = self.Get()) p->ClickClaimButton();
  });
  // Shares the claim button's place and size, so just one of the two should be active at a time;
  // the timer starts inactive.
  engine::ui::Button* timer = UiBuilder::AddButton(window, "timerButton", "", "", UiBuilder::Center,
                                                   {0.0F, -290.0F}, {360.0F, 110.0F});
  panel->_timerButton = timer->gameObject();
  // Looked up before the button is switched off, so the search does not depend on how inactive
  // objects are treated.
  panel->_timerText = timer->GetComponentInChildren<engine::ui::TextLabel>();
  timer->gameObject()->SetActive(false);
  engine::ui::Button* close = UiBuilder::AddButton(window, "closeButton", "Close", "Close",
                                                   UiBuilder::TopRight, {-110.0F, -70.0F}, {180.0F, 90.0F});
  close->onClick.AddListener([self] {
    if (RewardItemHandler* p = self.Get()) p->HideRewardPanel();
  });
  return root;
}

}  // namespace

void SevenDayObjects::RegisterTemplates() {
  engine::Resources::RegisterTemplate(std::string(PanelPath), [] { return BuildPanel(); });
}

SevenDayHandler* SevenDayObjects::Build(engine::ui::Button* openButton) {
  RegisterTemplates();
  engine::GameObject* root = engine::ui::CreateUIObject("SevenDayHandler");
  UiBuilder::AddCanvas(root, CanvasSortingOrder);
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0F);
  auto* handler = root->AddComponent<SevenDayHandler>();
  // These fields are set after AddComponent, so Start must not run before them: without
  // _rewardsData, RecordLoginDay returns early and no login day is recorded.
  handler->_canvasGroup = group;
  handler->_rewardsData = engine::Resources::Load<RewardsData>(RewardsData::AssetPath);
  if (openButton != nullptr) {
    const engine::Ref<SevenDayHandler> self(handler);
    openButton->onClick.AddListener([self] {
      // By hand: the pop-up service's opening by itself is not this one.
      if (SevenDayHandler* h = self.Get()) {
        // ShowRoutine and GetReward report the source to analytics as "button" while this is
        // false.
        h->AutoShowing = false;
        h->Show();
      }
    });
  }
  return handler;
}

}  // namespace tarn
