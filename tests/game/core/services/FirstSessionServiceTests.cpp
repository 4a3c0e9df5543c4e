/*
 * Checks the first-launch flag across simulated restarts, and that the service announces the
 * session type when remote configuration completes, until it is disposed.
 */
#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/FirstSessionService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class FirstSessionServiceTest : public test::AppFixture {};

TEST_F(FirstSessionServiceTest, FirstOpenIsFalseOnlyDuringTheVeryFirstLaunch) {
  // Each pass is one launch, with Restart between them. The flag reads false on the first launch
  // and true afterwards, the reverse of what its name suggests.
  for (const bool expected : {false, true, true}) {
    FirstSessionService service;
    service.Prepare();
    EXPECT_EQ(FirstSessionService::FirstOpen(), expected);
    EXPECT_EQ(service.SessionType(), FirstSessionType::None);
    // Start-up creates the key after the service has looked.
    FirebaseAnalytic::FirstOpen();
    service.Dispose();
    Restart();
  }
}

TEST_F(FirstSessionServiceTest, EachCompletionOfRemoteConfigurationAnnouncesTheSessionOnce) {
  FirstSessionService service;
  int announced = 0;
  auto subscription = service.OnSessionTypeDefined.Subscribe([&] { ++announced; });
  service.Prepare();
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(announced, 1);
  // Completion is not latched: a second one announces again, so subscribers must cope with
  // repeats.
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(announced, 2);

  service.Dispose();
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(announced, 2);
  // Dispose has to detach the service's handler, or the shared event would keep calling a service
  // that is gone.
  EXPECT_FALSE(RemoteConfigService::OnComplete().HasSubscribers());
}

}  // namespace
}  // namespace tarn
