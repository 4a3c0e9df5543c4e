/*
 * Checks the host that asks the game for its key map, and the entry point that hands out the
 * client. A provider that counts its calls is registered with the host, frames are run and the
 * overlay is opened, and the counts show when the host asked. The host defers its first question
 * to a later frame, so a test has to step frames between registering a provider and expecting a
 * call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/DeviceProfile.h"
#include "platform/inputmapping/InputMappingClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

class PlayGamesPcHostTest : public test::AppFixture {};

// Counts its calls and hands out a one-group map.
class CountingProvider : public InputMappingProvider {
 public:
  InputMap OnProvideInputMap() override {
    ++calls;
    InputMap map;
    map.inputGroups.push_back({"Driving", {}, {"1.0", 100}, RemapOption::Enabled});
    map.inputMapId = {"1.0", 1};
    return map;
  }
  // Compared with the host's mapRequests(), which goes on counting across providers while this
  // belongs to one.
  int calls = 0;
};

TEST_F(PlayGamesPcHostTest, TheHostAsksOnTheFrameAfterTheProviderIsSetAndWheneverItsOverlayOpens) {
  PlayGamesPcHost host;
  auto provider = std::make_shared<CountingProvider>();
  host.OpenOverlay();  // nothing to ask yet
  EXPECT_EQ(host.mapRequests(), 0);

  host.SetInputMappingProvider(provider);
  EXPECT_TRUE(host.hasProvider());
  EXPECT_EQ(provider->calls, 0) << "not inside the registration call";
  Frames(3);
  EXPECT_EQ(provider->calls, 1) << "once, not every frame";
  ASSERT_TRUE(host.lastMap().has_value());
  EXPECT_EQ(host.lastMap()->inputGroups.at(0).groupLabel, "Driving");

  host.OpenOverlay();
  // No frame runs in between: opening the overlay asks within the call, unlike registration.
  EXPECT_EQ(provider->calls, 2);
  EXPECT_EQ(host.mapRequests(), 2);

  host.SetInputContext({"Race", {"1.0", 200}, {}});
  host.SetInputContext({"Menu", {"1.0", 201}, {}});
  ASSERT_EQ(host.contexts().size(), 2U);
  EXPECT_EQ(host.contexts()[1].contextLabel, "Menu");

  // A provider set and cleared within one frame is never asked.
  host.ClearInputMappingProvider();
  auto later = std::make_shared<CountingProvider>();
  host.SetInputMappingProvider(later);
  host.ClearInputMappingProvider();
  Frames(2);
  EXPECT_EQ(later->calls, 0);
  host.OpenOverlay();
  // With no provider set, opening the overlay isn't counted as a request, so the total stays at 2.
  EXPECT_EQ(host.mapRequests(), 2);
}

TEST_F(PlayGamesPcHostTest, TheClientIsOnePerApplicationAndThePcSwitchSetsThePcFeature) {
  engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
  EXPECT_FALSE(engine::DeviceProfile::IsPlayGamesPc());
  PlayGamesInput::UsePlayGamesPcDevice();
  EXPECT_TRUE(engine::DeviceProfile::IsPlayGamesPc());
  EXPECT_TRUE(engine::DeviceProfile::HasHardwareKeyboard());
  EXPECT_TRUE(engine::DeviceProfile::isMobilePlatform()) << "still the Android app";

  const std::shared_ptr<IInputMappingClient> first = PlayGamesInput::GetInputMappingClient();
  EXPECT_NE(dynamic_cast<PlayGamesPcHost*>(first.get()), nullptr);
  EXPECT_EQ(PlayGamesInput::GetInputMappingClient(), first);
  // The client belongs to the application, so a restart must bring a new one. Holding the first in
  // a shared_ptr keeps its address from being reused, which would spoil the comparison.
  Restart();
  EXPECT_NE(PlayGamesInput::GetInputMappingClient(), first);
}

}  // namespace
}  // namespace tarn::platform
