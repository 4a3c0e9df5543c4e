#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/camera/DollyPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/ui/PlayMusic.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/menu/DollyCamera.h"
#include "support/MenuFixture.h"

namespace tarn {
namespace {

class DollyCameraTest : public test::MenuFixture {
 protected:
  // The menu with its music, the garage showing `car`.
  void StartRideMenu(const std::string& car = "E36Premium") {
    PlayMusic::InstallMenuObject();
    StartMenu();
    hub->ShowCarByKey(car);
    WaitForCar();
    ASSERT_EQ(ShownCar(), car);
    ride = hub->virtualCamera.Get();
    ASSERT_NE(ride, nullptr);
  }

  static bool Enabled(const engine::Ref<engine::ui::Canvas>& canvas) {
    return canvas && canvas->isActiveAndEnabled();
  }
  static float Volume(const engine::Ref<engine::AudioSource>& source) {
    return source ? source->volume() : -1.0F;
  }
  static bool Playing(const engine::Ref<engine::AudioSource>& source) {
    return source && source->isPlaying();
  }
  bool Blocked() const { return ride->music && ride->music->Block; }
  bool RideLive() const { return ride->virtualCamera && ride->virtualCamera->IsLive(); }

  // The state of the ride, seen from outside.
  struct Seen {
    bool menu;        // the main menu's canvas
    bool rideCanvas;  // the skip button's canvas
    bool rideSounds;  // both ride sources play
    bool blocked;     // the menu music leaves its volume alone
    bool live;        // the ride camera is the live one
  };
  Seen Look() const {
    return {Enabled(ride->mainCanvas), Enabled(ride->canvas),
            Playing(ride->previwSound) && Playing(ride->previewMusic), Blocked(), RideLive()};
  }
  static void ExpectSeen(const Seen& seen, const Seen& expected) {
    EXPECT_EQ(seen.menu, expected.menu);
    EXPECT_EQ(seen.rideCanvas, expected.rideCanvas);
    EXPECT_EQ(seen.rideSounds, expected.rideSounds);
    EXPECT_EQ(seen.blocked, expected.blocked);
    EXPECT_EQ(seen.live, expected.live);
  }

  DollyCamera* ride = nullptr;
};

// The offer's timing: the car is shown, 0.5 s later a 15 s preview starts. The menu hides
// at once, the ride's canvas and sounds come at 1 s, fade from 14 s, and at 15 s the hub
// ends the ride and the menu (and its music's volume) is back.
TEST_F(DollyCameraTest, AFifteenSecondPreviewHidesTheMenuPlaysItsSoundsAndGivesTheMenuBack) {
  StartRideMenu();
  EXPECT_TRUE(OnScreen("[Button] Settings (interactable)")) << Screen();
  const float menuVolume = Volume(ride->backgroundSound);
  EXPECT_FLOAT_EQ(menuVolume, PlayMusic::MenuMusicVolume);
  Seconds(0.5F);
  hub->Preview(15.0F);
  Tick();

  struct Step {
    float at;  // s since the preview started
    Seen seen;
    float sound, music, background;  // volumes; < 0: not checked
    bool skipShown;                  // the screen shows the skip button, not the menu
  };
  const Step steps[] = {
      {0.02F, {false, false, false, true, true}, 0.0F, 0.0F, -1.0F, false},
      {0.6F, {false, false, false, true, true}, 0.0F, 0.0F, 0.0F, false},
      {0.95F, {false, false, false, true, true}, -1.0F, -1.0F, 0.0F, false},
      {2.05F, {false, true, true, true, true}, 0.3F, 0.2F, 0.0F, true},
      {13.95F, {false, true, true, true, true}, 0.3F, 0.2F, 0.0F, true},
      {14.95F, {false, true, true, true, true}, -1.0F, -1.0F, 0.0F, true},
      {15.1F, {true, false, false, false, false}, -1.0F, -1.0F, -1.0F, false},
  };
  float now = 0.02F;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    Seconds(s.at - now);
    now = s.at;
    ExpectSeen(Look(), s.seen);
    if (s.sound >= 0.0F) {
      EXPECT_NEAR(Volume(ride->previwSound), s.sound, 1e-4F);
    }
    if (s.music >= 0.0F) {
      EXPECT_NEAR(Volume(ride->previewMusic), s.music, 1e-4F);
    }
    if (s.background >= 0.0F) {
      EXPECT_NEAR(Volume(ride->backgroundSound), s.background, 1e-4F);
    }
    EXPECT_EQ(OnScreen("[Button] Skip (interactable)"), s.skipShown) << Screen();
    EXPECT_EQ(OnScreen("[Button] Settings (interactable)"), s.seen.menu) << Screen();
    if (s.sound < 0.0F && s.seen.rideSounds) {
      EXPECT_LT(Volume(ride->previwSound), 0.3F) << "fading out since 14 s";
      EXPECT_LT(Volume(ride->previewMusic), 0.2F);
    }
  }
  EXPECT_FALSE(hub->_previewRoutine);
  EXPECT_EQ(ride->previewMusic->clip(), engine::AudioClip::Load("Preview/Music/E36Premium"));
  EXPECT_TRUE(OnScreen("[Button] Settings (interactable)")) << Screen();
  Tick();
  EXPECT_FLOAT_EQ(Volume(ride->backgroundSound), menuVolume) << "the menu music sets its own volume again";
}

// The skip button ends the hub's wait and the ride at once; nothing of the ride comes
// back later.
TEST_F(DollyCameraTest, SkipAfterThreeSecondsEndsTheRideAndTheWaitAtOnce) {
  StartRideMenu("PoliceCarPremium");
  hub->Preview(15.0F);
  Seconds(3.0F);
  ExpectSeen(Look(), {false, true, true, true, true});
  engine::ui::Button* skip = ButtonOnScreen("Skip");
  ASSERT_NE(skip, nullptr) << Screen();
  EXPECT_EQ(skip->gameObject()->name(), DollyCamera::SkipButtonName);
  skip->Press();
  ExpectSeen(Look(), {true, false, false, false, false});
  EXPECT_FALSE(hub->_previewRoutine);
  const float held = Volume(ride->backgroundSound);
  Tick();
  EXPECT_FLOAT_EQ(Volume(ride->backgroundSound), PlayMusic::MenuMusicVolume) << "was " << held;
  Seconds(14.0F);
  ExpectSeen(Look(), {true, false, false, false, false});
  EXPECT_FLOAT_EQ(Volume(ride->backgroundSound), PlayMusic::MenuMusicVolume);
}

// The camera's legs: out to `count` in `perStepMoving` seconds and back in as many, on
// scaled time; the dolly body follows the position and the camera stands on the path.
TEST_F(DollyCameraTest, TheCameraReachesTheFarEndAfterOneLegAndIsHomeAfterTwo) {
  StartRideMenu();
  ASSERT_EQ(ride->count, 5.0F);
  ASSERT_EQ(ride->perStepMoving, 8.0F);
  ASSERT_NE(ride->dolly, nullptr);
  const engine::DollyPath* path = ride->dolly->m_Path.Get();
  ASSERT_NE(path, nullptr);
  EXPECT_FLOAT_EQ(path->MaxPos(), 5.0F) << "the far end is the path's last waypoint";
  struct Case {
    float timeScale;
    float legSeconds;  // of frames, unscaled
  };
  const Case cases[] = {{1.0F, 8.0F}, {2.0F, 4.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    engine::Time::SetTimeScale(c.timeScale);
    ride->Init("CLS63Premium");
    EXPECT_EQ(ride->pos, 0.0F);
    Seconds(c.legSeconds * 0.5F);
    EXPECT_NEAR(ride->pos, 3.75F, 0.02F) << "half way out, eased";
    Seconds(c.legSeconds * 0.5F);
    EXPECT_NEAR(ride->pos, 5.0F, 0.01F) << "far end";
    const float reached = ride->pos;
    Tick();
    EXPECT_EQ(ride->dolly->m_PathPosition, reached) << "the frame's position, before its tween step";
    const glm::vec3 at = ride->virtualCamera->UpdateCameraState().position;
    const glm::vec3 end = path->EvaluatePosition(5.0F);
    EXPECT_NEAR(glm::distance(at, end), 0.0F, 0.05F);
    Seconds(c.legSeconds - 1.0F / 60.0F);
    EXPECT_NEAR(ride->pos, 0.0F, 0.01F) << "home";
    Seconds(c.legSeconds * 0.5F);
    EXPECT_NEAR(ride->pos, 3.75F, 0.05F) << "out again";
    ride->Stop();
    engine::Time::SetTimeScale(1.0F);
  }
}

// A car without a preview item gets the camera only; a second ride started mid-ride runs
// its own sound sequence beside the first, as designed; stopping an idle ride only
// re-applies the idle state.
TEST_F(DollyCameraTest, ACarWithoutMusicGetsTheCameraOnlyAndASecondRideRunsASecondSequence) {
  StartRideMenu();
  ride->Init("BMWM1");
  Seconds(2.0F);
  ExpectSeen(Look(), {true, false, false, false, true});
  EXPECT_EQ(ride->pos, 0.0F);
  ride->Stop();
  ride->Stop();
  ExpectSeen(Look(), {true, false, false, false, false});

  ride->Init("CLS63Premium");
  Seconds(3.0F);
  ride->Init("CLS63Premium");
  EXPECT_EQ(ride->pos, 0.0F) << "the path starts over";
  // 15.2 s after the first start its sequence has stopped the ride's sounds under the
  // second ride; its fade back gives the music its volume at 16 s, the second's at 19 s.
  Seconds(12.2F);
  ExpectSeen(Look(), {false, true, false, true, true});
  Seconds(3.0F);
  ExpectSeen(Look(), {false, true, false, false, true});
  ride->Stop();
  ExpectSeen(Look(), {true, false, false, false, false});
}

// Taking a car offer shows its car at once and starts the ride 0.5 s later, for 15 s.
TEST_F(DollyCameraTest, TakingACarOfferStartsTheRideHalfASecondAfterItShowsTheCar) {
  StartRideMenu("Rio");
  PopUpManager* offers = hub->PopUpManager();
  ASSERT_NE(offers, nullptr);
  offers->ShowPopUp(EventPopUp::PoliceCar);
  Tick();
  engine::ui::Button* take = nullptr;
  for (const auto& element : engine::ui::ScreenView::Capture())
    if (element.object && element.object->name() == "PopUpShowCar")
      take = element.object->GetComponent<engine::ui::Button>();
  ASSERT_NE(take, nullptr) << Screen();
  take->Press();
  Seconds(0.45F);
  EXPECT_EQ(ShownCar(), "PoliceCarPremium");
  ExpectSeen(Look(), {true, false, false, false, false});
  Seconds(0.1F);
  ExpectSeen(Look(), {false, false, false, true, true});
  Seconds(1.0F);
  EXPECT_TRUE(OnScreen("[Button] Skip (interactable)")) << Screen();
  Seconds(13.9F);  // 15.45 s after the click
  ExpectSeen(Look(), {false, true, true, true, true});
  Seconds(0.1F);
  ExpectSeen(Look(), {true, false, false, false, false});
}

}  // namespace
}  // namespace tarn
