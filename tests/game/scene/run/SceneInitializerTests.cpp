/*
 * Loads a small driving scene and checks how its mode starter picks and runs one controller from a
 * list of candidates. The starter asks them in order, prepares the first that accepts the current
 * mode while the scene loads, starts it on the next frame and stops it when the scene goes.
 * Recording controllers write each call into a journal held by the fixture, so a test can compare
 * the whole sequence. A test must choose its candidates and switches before loading, because the
 * scene is built inside the load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/SceneManager.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/TrafficModeController.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/IModeInitializer.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/scene/run/SoundFader.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr int kDrivingScene = 3;
// An empty scene; loading it tears the driving scene down and so brings out the stop call.
constexpr int kOtherScene = 4;

// A mode controller that records its life cycle in a journal kept by the test.
class RecordingMode : public engine::Component, public IModeInitializer {
 public:
  // The journal is held by reference and belongs to the fixture, so entries made while the scene
  // is torn down can still be read afterwards.
  RecordingMode(std::vector<std::string>& journal, std::string name, ModeType accepts)
      : journal_(journal), name_(std::move(name)), accepts_(accepts) {}
  bool IsAvailable(ModeType mode) override {
    // Written before the possible throw, so the journal also shows a candidate that failed to
    // answer.
    journal_.push_back(name_ + " asked");
    if (throwOnAsk) throw std::runtime_error(name_ + " cannot tell");
    return mode == accepts_;
  }
  void PrepareMode() override { journal_.push_back(name_ + " prepared"); }
  void StartMode() override { journal_.push_back(name_ + " started"); }
  void StopMode() override { journal_.push_back(name_ + " stopped"); }
  bool throwOnAsk = false;

 private:
  std::vector<std::string>& journal_;
  std::string name_;
  ModeType accepts_;
};

// A driving scene on the Sunset map whose candidates a test lists; the mode starter is
// created first, so it is also the first to be switched off when the scene goes.
class SceneInitializerTest : public test::AppFixture {
 protected:
  SceneInitializerTest() {
    // Only the builder is registered here; it runs at LoadScene, which leaves tests time to set
    // the switches it reads.
    engine::SceneManager::RegisterScene(kDrivingScene, "Sunset", [this] { Build(); });
    engine::SceneManager::RegisterScene(kOtherScene, "Elsewhere", [] {});
  }

  void Build() {
    linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
    initializer = engine::GameObject::Create("SceneInitializer")->AddComponent<SceneInitializer>();
    if (withGame) {
      game = engine::GameObject::Create("GameController")->AddComponent<GameController>();
      game->_traceName = TraceName::Sunset;
    }
    if (withFader) {
      mixer = engine::AudioMixer::Create("Scene");
      // The mixer stands at -4 dB while the fader's entry says 0, so a test can tell that the
      // level was read from the mixer.
      mixer->ExposeParameter("Game", -4.0f);
      auto* fader = engine::GameObject::Create("SoundFader")->AddComponent<SoundFader>();
      fader->_mixers = {{mixer, "Game", 0.0f}};
      fader->_fadeTime = 1.0f;
      linker->SoundFader = fader;
    }
    // Called last, because a test may list objects made above, such as the game controller.
    if (addCandidates) addCandidates(initializer->_modes);
  }

  RecordingMode* Mode(const std::string& name, ModeType accepts) {
    return engine::GameObject::Create(name)->AddComponent<RecordingMode>(journal, name, accepts);
  }
  void Load(ModeType mode) {
    // The mode has to be set first: the starter asks for it during the load.
    AdditionalParamsService::SetMode(mode);
    engine::SceneManager::LoadScene(kDrivingScene);
  }

  std::function<void(std::vector<engine::Ref<engine::Component>>&)> addCandidates;
  std::vector<std::string> journal;
  bool withFader = false;
  bool withGame = true;
  engine::AudioMixerPtr mixer;
  Linker* linker = nullptr;
  SceneInitializer* initializer = nullptr;
  GameController* game = nullptr;
  TrafficModeController* traffic = nullptr;
};

TEST_F(SceneInitializerTest, OnlyTheFirstControllerOfTheModeIsPreparedStartedAndStoppedOnce) {
  addCandidates = [this](auto& modes) {
    // The traffic controller comes first and turns Career down, so the walk has to go on past a
    // refusal.
    traffic = engine::GameObject::Create("Traffic")->AddComponent<TrafficModeController>();
    modes.emplace_back(traffic);
    modes.emplace_back(Mode("career", ModeType::Career));
    // It would accept Career too, but is not even asked, since the walk ends at the first match.
    modes.emplace_back(Mode("second career", ModeType::Career));
  };
  Load(ModeType::Career);
  EXPECT_EQ(linker->SceneInitializer.Get(), initializer);
  EXPECT_EQ(journal, (std::vector<std::string>{"career asked", "career prepared"}))
      << "prepared while the scene is made";
  EXPECT_TRUE(log().Contains("Mode Initialized: Career"));
  Tick();
  EXPECT_EQ(journal.back(), "career started");
  // Further frames must not start the mode again; the full journal at the end would show a second
  // entry.
  Frames(5);

  engine::SceneManager::LoadScene(kOtherScene);
  EXPECT_EQ(journal, (std::vector<std::string>{"career asked", "career prepared", "career started",
                                               "career stopped"}));
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(SceneInitializerTest, WithoutAControllerForTheModeTheSceneRunsWithoutOneAndSaysSo) {
  addCandidates = [this](auto& modes) {
    traffic = engine::GameObject::Create("Traffic")->AddComponent<TrafficModeController>();
    modes.emplace_back(traffic);
    modes.emplace_back(Mode("career", ModeType::Career));
  };
  // Neither candidate takes these modes, so the walk runs to its end both times.
  for (const ModeType mode : {ModeType::None, ModeType::Race}) {
    SCOPED_TRACE(ToString(mode));
    journal.clear();
    log().Clear();
    Load(mode);
    Frames(3);
    // Counted, not just searched for, so a message repeated on each frame would fail.
    EXPECT_EQ(log().Count("Missing " + ToString(mode) + " mode controller for Sunset map!"), 1u);
    EXPECT_EQ(journal, (std::vector<std::string>{"career asked"}));
    EXPECT_FALSE(traffic->_gameplayHandler) << "the traffic mode never started";
    EXPECT_EQ(engine::FindObjectOfType<CarRoot>(true), nullptr) << "no car is spawned";
    engine::SceneManager::LoadScene(kOtherScene);
    EXPECT_EQ(journal, (std::vector<std::string>{"career asked"})) << "and nothing is stopped";
  }
}

TEST_F(SceneInitializerTest, TheErrorNamesNoMapWhenTheSceneHasNoGameController) {
  // There are no candidates either, so the error is certain; its map name falls back to None
  // because the map is taken from the game controller.
  withGame = false;
  Load(ModeType::Offline);
  Frames(2);
  EXPECT_TRUE(log().Contains("Missing Offline mode controller for None map!"));
}

TEST_F(SceneInitializerTest, CandidatesThatAreNoModeControllerAreSkipped) {
  addCandidates = [this](auto& modes) {
    // A real component, but not a mode controller; the empty entry after it must be passed over
    // too, without ending the walk.
    modes.emplace_back(game);
    modes.emplace_back(nullptr);
    modes.emplace_back(Mode("chase", ModeType::Chase));
  };
  Load(ModeType::Chase);
  Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"chase asked", "chase prepared", "chase started"}));
}

TEST_F(SceneInitializerTest, AControllerThatThrowsWhenAskedEndsTheWalk) {
  addCandidates = [this](auto& modes) {
    RecordingMode* broken = Mode("broken", ModeType::Patrol);
    // The exception is logged and the walk stops there: the second candidate would accept Patrol
    // but is never asked, so the scene also reports the missing controller.
    broken->throwOnAsk = true;
    modes.emplace_back(broken);
    modes.emplace_back(Mode("patrol", ModeType::Patrol));
  };
  Load(ModeType::Patrol);
  Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"broken asked"}));
  EXPECT_TRUE(log().Contains("broken cannot tell"));
  EXPECT_TRUE(log().Contains("Missing Patrol mode controller for Sunset map!"));
}

TEST_F(SceneInitializerTest, TheSoundIsTakenAtItsLevelAndFadesInWhenTheModeStarts) {
  withFader = true;
  addCandidates = [this](auto& modes) { modes.emplace_back(Mode("event", ModeType::TLE)); };
  Load(ModeType::TLE);
  SoundFader* fader = initializer->_soundFader.Get();
  ASSERT_NE(fader, nullptr);
  // The 0 written by the scene has been replaced by the mixer's own level, read during the load.
  EXPECT_EQ(fader->_mixers[0].DeffaultVolume, -4.0f);
  float level = 0.0f;
  ASSERT_TRUE(mixer->GetFloat("Game", level));
  EXPECT_EQ(level, -4.0f) << "silent only once the mode starts";
  // The first frame starts the mode and drops the sound to silence together.
  Tick();
  ASSERT_TRUE(mixer->GetFloat("Game", level));
  EXPECT_EQ(level, -80.0f);
  EXPECT_EQ(journal.back(), "event started");
  // Ninety frames are enough for the one-second fade to end at the level it was taken at.
  Frames(90);
  ASSERT_TRUE(mixer->GetFloat("Game", level));
  EXPECT_EQ(level, -4.0f);
}

TEST_F(SceneInitializerTest, AControllerGoneBeforeTheStarterIsNotCalled) {
  addCandidates = [this](auto& modes) {
    RecordingMode* career = Mode("career", ModeType::Career);
    modes.emplace_back(career);
  };
  Load(ModeType::Career);
  Tick();
  // The object goes at the end of a frame, so the next Tick is needed before the scene is left.
  // The starter then has to notice that its controller is gone, and no stop entry appears.
  engine::Destroy(engine::GameObject::Find("career"));
  Tick();
  engine::SceneManager::LoadScene(kOtherScene);
  EXPECT_EQ(journal, (std::vector<std::string>{"career asked", "career prepared", "career started"}));
}

}  // namespace
}  // namespace tarn
