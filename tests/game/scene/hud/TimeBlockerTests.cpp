/*
 * Drives the countdown overlay through its two modes and checks the texts, times, sounds and
 * button locks it produces. StartCountdown runs a local count of whole seconds, while
 * StartCountdownAt counts towards a moment on the room's clock and holds the listed buttons until
 * then. Both end by showing "GO!", hiding the overlay and raising OnCountdownFinished. Watch()
 * steps the frames and records each change of text, so a test reads a countdown as a list of texts
 * with their times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/hud/UITimeBlocker.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::GameObject;

constexpr float kDt = 1.0f / 60.0f;

class TimeBlockerTest : public test::AppFixture {
 protected:
  // The room is joined before anything else because Now() and the synchronised countdown both read
  // the network clock.
  void SetUp() override {
    mp::Network::SetOfflineMode(true);  // the room's clock runs on this game's time
    mp::Network::JoinRandomRoom();
    Tick();
    camera = GameObject::Create("Main Camera");
    camera->SetTag(engine::Camera::kMainCameraTag);
    camera->AddComponent<engine::Camera>();

    app().world().BeginConstruction();
    GameObject* panel = engine::ui::CreateUIObject("Blocker");
    group = panel->AddComponent<engine::ui::CanvasGroup>();
    text = engine::ui::CreateUIObject("Countdown", panel->transform())->AddComponent<engine::ui::TextLabel>();
    text->SetFontSize(120.0f);
    pause = engine::ui::CreateUIObject("PauseButton")->AddComponent<engine::ui::Button>();
    blocker = panel->AddComponent<UITimeBlocker>();
    blocker->bloker = group;
    blocker->countdownText = text;
    // The empty entry checks that an unassigned slot in the list is passed over when buttons are
    // locked and released.
    blocker->_offbuttons = {pause, nullptr};
    // 44100 * 100 samples at 44100 a second last 100 s, so each source that was started is still
    // under the camera when Sounds() lists them.
    blocker->_second = engine::AudioClip::Create("Tick", 44100 * 100, 2, 44100);  // outlives the test
    blocker->_final = engine::AudioClip::Create("Go", 44100 * 100, 2, 44100);
    // Keeps the time of every finish, so tests can check both when it came and that it came once.
    blocker->OnCountdownFinished.Add([this] { finishedAt.push_back(Now()); });
    app().world().EndConstruction();
  }

  double Now() const { return mp::Network::Time(); }

  // Each text the overlay shows, with the time it appeared, until `seconds` have passed.
  struct Shown {
    std::string text;
    double at;
    float alpha;
  };
  // Looks before it ticks, so the first entry is what the overlay shows at the moment of the call.
  // The frame count is rounded because seconds / kDt may land just below a whole number;
  // truncating would lose a frame. maxFontSize keeps growing over several calls.
  std::vector<Shown> Watch(float seconds) {
    std::vector<Shown> shown;
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) {
      if (shown.empty() || shown.back().text != text->text())
        shown.push_back({text->text(), Now(), group->alpha()});
      maxFontSize = std::max(maxFontSize, text->fontSize());
      Tick(kDt);
    }
    return shown;
  }
  std::vector<std::string> Sounds() const {
    std::vector<std::string> names;
    engine::Transform* holder = camera->transform()->Find("All Audio Sources");
    // The holder appears under the camera only once a sound has been made, so its absence means
    // silence and not an error.
    if (holder == nullptr) return names;
    for (engine::Transform* child : holder->children()) {
      names.push_back(child->gameObject()->name());
      const auto* source = child->gameObject()->GetComponent<engine::AudioSource>();
      EXPECT_TRUE(source->ignoreListenerPause()) << "heard through the pause panel";
      EXPECT_EQ(source->spatialBlend(), 0.0f);
    }
    return names;
  }
  static std::vector<std::string> Texts(const std::vector<Shown>& shown) {
    std::vector<std::string> texts;
    texts.reserve(shown.size());
    for (const Shown& s : shown) texts.push_back(s.text);
    return texts;
  }

  GameObject* camera = nullptr;
  engine::ui::CanvasGroup* group = nullptr;
  engine::ui::TextLabel* text = nullptr;
  engine::ui::Button* pause = nullptr;
  UITimeBlocker* blocker = nullptr;
  std::vector<double> finishedAt;
  float maxFontSize = 0.0f;
};

TEST_F(TimeBlockerTest, TheOverlayStartsHidden) {
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_TRUE(pause->interactable());
}

// A start of 2.5 is rounded up to three steps: both runs show 3, 2 and 1 for a second each, then
// "GO!" from second 3 to second 4, where the finish is raised.
TEST_F(TimeBlockerTest, TheLocalCountdownShowsEachSecondThenGoAndHides) {
  for (float seconds : {3.0f, 2.5f}) {
    SCOPED_TRACE(seconds);
    finishedAt.clear();
    blocker->countdownSeconds = seconds;
    const double start = Now();
    blocker->StartCountdown();
    const std::vector<Shown> shown = Watch(4.5f);

    EXPECT_EQ(Texts(shown), (std::vector<std::string>{"3", "2", "1", "GO!", ""}));
    // The last entry is left out of the loop: it is the empty text of the hidden overlay, whose
    // alpha is 0.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
      EXPECT_NEAR(shown[i].at - start, static_cast<double>(i), 0.05) << shown[i].text;
      EXPECT_FLOAT_EQ(shown[i].alpha, 1.0f);
    }
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_NEAR(finishedAt[0] - start, 4.0, 0.05);
    EXPECT_TRUE(pause->interactable()) << "the local countdown leaves the buttons alone";
  }
  // The local count plays no sounds, unlike the synchronised one.
  EXPECT_TRUE(Sounds().empty());
}

// The wait is split into four equal steps labelled 5 to 2, whatever its length. Here 5 s / 4 gives
// a new number every 1.25 s, at 0, 1.25, 2.5 and 3.75 s, and "GO!" takes the place of a 1.
TEST_F(TimeBlockerTest, TheSynchronisedCountdownHoldsTheButtonsUntilTheServerTimePasses) {
  const double start = Now();
  const double target = start + 5.0;
  blocker->StartCountdownAt(target);
  EXPECT_FALSE(pause->interactable());
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);

  const std::vector<Shown> shown = Watch(8.0f);
  EXPECT_EQ(Texts(shown), (std::vector<std::string>{"5", "4", "3", "2", "GO!", ""}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(shown[i].at - start, 1.25 * static_cast<double>(i), 0.1);
  const double go = shown[4].at;
  // "GO!" may come a frame late but not before the target, since other players count towards the
  // same moment.
  EXPECT_GE(go, target);
  ASSERT_EQ(finishedAt.size(), 1u);
  EXPECT_NEAR(finishedAt[0] - go, 0.5, 0.05);
  EXPECT_NEAR(shown[5].at - go, 0.5, 0.05);
  EXPECT_TRUE(pause->interactable());
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"Tick", "Tick", "Tick", "Tick", "Go"}));
  // The pulse is sampled once per frame and can miss its exact peak, hence the wide margin of 15
  // around 300.
  EXPECT_NEAR(maxFontSize, 300.0f, 15.0f);
  EXPECT_FLOAT_EQ(text->fontSize(), 120.0f) << "each pulse returns to the authored size";
}

TEST_F(TimeBlockerTest, ASynchronisedCountdownStartedLateSaysGoAtOnce) {
  const double start = Now();
  blocker->StartCountdownAt(start - 2.0);
  // The target is already two seconds past, so the numbers are skipped and "GO!" is set inside the
  // call, before a frame has run.
  EXPECT_EQ(text->text(), "GO!");
  const std::vector<Shown> shown = Watch(1.0f);
  EXPECT_EQ(Texts(shown), (std::vector<std::string>{"GO!", ""}));
  ASSERT_EQ(finishedAt.size(), 1u);
  EXPECT_NEAR(finishedAt[0] - start, 0.5, 0.05);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"Go"});
}

// A reset stops the count and clears the text, but it neither hides the overlay nor frees the
// buttons; until something else does so, the player stays blocked.
TEST_F(TimeBlockerTest, AResetStopsTheCountdownAndLeavesItsButtonsHeld) {
  blocker->StartCountdownAt(Now() + 5.0);
  Watch(2.0f);
  blocker->ResetCountdown();
  EXPECT_EQ(text->text(), "");
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  // Two seconds had passed, so six more go well beyond the old target at five. A count that was
  // still running would have finished by now.
  Watch(6.0f);
  EXPECT_TRUE(finishedAt.empty());
  EXPECT_FALSE(pause->interactable());

  // A new start stops the one running: one finish, from the second start.
  blocker->StartCountdown();
  Watch(0.5f);
  blocker->StartCountdown();
  // The second start needs 4 s to finish. Had the first one survived, it would have finished 0.5 s
  // earlier and left two entries.
  Watch(4.5f);
  EXPECT_EQ(finishedAt.size(), 1u);

  blocker->Lock(true);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  blocker->Lock(false);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
}

// Sounds hang under the main camera, so without one CreateSound returns null. The countdown has to
// cope with that and still finish, here about 1.5 s after its start.
TEST_F(TimeBlockerTest, WithoutAMainCameraTheCountdownRunsSilent) {
  engine::DestroyImmediate(camera);
  EXPECT_EQ(blocker->CreateSound(blocker->_second), nullptr);
  const double start = Now();
  blocker->StartCountdownAt(start + 1.0);
  Watch(3.0f);
  ASSERT_EQ(finishedAt.size(), 1u);
}

}  // namespace
}  // namespace tarn
