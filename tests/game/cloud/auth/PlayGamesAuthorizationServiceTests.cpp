// Play Games sign-in over the scripted games client: initialisation, activation once,
// the outcomes of a completion, and the identity kept across failed attempts.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/cloud/auth/PlayGamesAuthorizationService.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using platform::SignInStatus;

// Records the events of one sign-in service in the order they are raised, next to the last payload
// of each kind. Tests can therefore check both what was published and in which sequence.
class PlayGamesSignInTest : public test::AppFixture {
 protected:
  PlayGamesSignInTest() : client(std::make_shared<platform::ScriptedGamesClient>(app().mainThread())) {
    // The client is installed before any test initialises a service or signs in, because the
    // platform is reached through this process-wide slot.
    platform::PlayGamesPlatform::Install(client);
    subs.push_back(service.SignInSucceeded().Subscribe([this](const AuthResult& r) {
      events.emplace_back("succeeded");
      result = r;
    }));
    subs.push_back(service.SignInFailed().Subscribe([this](const AuthError& e) {
      events.emplace_back("failed");
      error = e;
    }));
    subs.push_back(service.SignInCanceled().Subscribe([this] { events.emplace_back("canceled"); }));
    subs.push_back(service.SignedOut().Subscribe([this] { events.emplace_back("signed out"); }));
    subs.push_back(service.AuthStateChanged().Subscribe([this](const AuthStateChangedData& d) {
      events.emplace_back("state " + std::string(ToString(d.Status)));
      state = d;
    }));
  }

  // The client's answer arrives on a later frame, so two frames run before a test looks at the
  // outcome.
  void SignIn() {
    service.SignIn();
    Frames(2);
  }

  std::shared_ptr<platform::ScriptedGamesClient> client;
  PlayGamesAuthorizationService service;
  std::vector<std::string> events;
  std::optional<AuthResult> result;
  std::optional<AuthError> error;
  std::optional<AuthStateChangedData> state;
  // Declared last and so destroyed first, while the service and the fields its handlers write to
  // still exist.
  std::vector<engine::Subscription> subs;
};

TEST_F(PlayGamesSignInTest, InitializeWithoutOptionsTakesTheDefaultsAndLeavesThePlatformAlone) {
  std::optional<AuthInitializeResult> initialized;
  auto sub = service.InitializeSucceeded().Subscribe([&](const AuthInitializeResult& r) { initialized = r; });
  // No frames are needed: InitializeSucceeded is raised before Initialize returns.
  service.Initialize(nullptr);
  ASSERT_TRUE(initialized);
  EXPECT_TRUE(initialized->Success());
  EXPECT_EQ(initialized->Message, "Authorization service initialized.");
  EXPECT_TRUE(service.IsInitialized());
  EXPECT_FALSE(service.IsSignedIn());
  EXPECT_TRUE(service.Options().UseManualGooglePlaySignIn);
  // Initialising does not touch the platform; activation is put off until the first sign-in.
  EXPECT_EQ(client->Activations(), 0);
  EXPECT_TRUE(events.empty());  // clearing the identity raises nothing
}

TEST_F(PlayGamesSignInTest, SignInBeforeInitializeFails) {
  SignIn();
  // The specific event comes first and the state change second, an order the other outcomes follow
  // as well.
  EXPECT_EQ(events, (std::vector<std::string>{"failed", "state Failed"}));
  EXPECT_EQ(error->Code(), AuthErrorCode::NotInitialized);
  EXPECT_EQ(error->Message(), "Authorization service is not initialized.");
  // The missing initialisation is noticed before the platform is used, so no activation happens.
  EXPECT_EQ(client->Activations(), 0);
}

TEST_F(PlayGamesSignInTest, TwoSignInsActivateOnceWithTheDebugSwitchAndUseTheChosenOperation) {
  // Both switches are set to something other than what this test expects by default: without
  // options the service signs in manually, as the second service below shows.
  AuthServiceOptions options;
  options.EnableGooglePlayGamesDebugLog = true;
  options.UseManualGooglePlaySignIn = false;
  service.Initialize(&options);
  SignIn();
  SignIn();
  EXPECT_EQ(client->Activations(), 1);
  EXPECT_TRUE(client->LastActivationDebugLog());
  EXPECT_EQ(client->Authentications(), 2);
  EXPECT_EQ(client->ManualAuthentications(), 0);

  PlayGamesAuthorizationService manual;
  manual.Initialize(nullptr);
  manual.SignIn();
  EXPECT_EQ(client->ManualAuthentications(), 1);
  // The first service activated once for its two sign-ins. The second one keeps its own record and
  // activates again, which makes two in total.
  EXPECT_EQ(client->Activations(), 2);  // once per instance
}

TEST_F(PlayGamesSignInTest, ACompletionEndsAsItsStatusAndPlayerSay) {
  // One scripted completion and what must follow from it. A code of None means that no error is
  // expected, which covers cancellation as well as success.
  struct Case {
    const char* name;
    SignInStatus status;
    std::string userId;
    std::optional<std::string> throwOnPlayer;
    std::vector<std::string> events;
    AuthErrorCode code;
    std::string message;
  };
  // A successful status is not enough for a sign-in: the player must be readable and have a real
  // id. An id of "0" is treated like an empty one and ends in the same failure.
  const std::vector<Case> cases = {
      {"signed in",
       SignInStatus::Success,
       "g123",
       std::nullopt,
       {"succeeded", "state SignedIn"},
       AuthErrorCode::None,
       ""},
      {"id 0",
       SignInStatus::Success,
       "0",
       std::nullopt,
       {"failed", "state Failed"},
       AuthErrorCode::GooglePlaySignInFailed,
       "Google Play Games returned no player id."},
      {"empty id",
       SignInStatus::Success,
       "",
       std::nullopt,
       {"failed", "state Failed"},
       AuthErrorCode::GooglePlaySignInFailed,
       "Google Play Games returned no player id."},
      {"player unreadable",
       SignInStatus::Success,
       "g1",
       "player bridge gone",
       {"failed", "state Failed"},
       AuthErrorCode::GooglePlaySignInFailed,
       "Google Play Games player is unavailable."},
      {"internal",
       SignInStatus::InternalError,
       "g1",
       std::nullopt,
       {"failed", "state Failed"},
       AuthErrorCode::GooglePlaySignInFailed,
       "Google Play Games sign-in failed: InternalError"},
      {"canceled",
       SignInStatus::Canceled,
       "g1",
       std::nullopt,
       {"canceled", "state Canceled"},
       AuthErrorCode::None,
       ""},
  };
  for (const Case& c : cases) {
    // A new service for each case keeps the identity of an earlier success from making a later
    // failure look signed in.
    PlayGamesAuthorizationService fresh;
    std::vector<std::string> seen;
    std::optional<AuthError> failed;
    std::optional<AuthResult> succeeded;
    auto a = fresh.SignInSucceeded().Subscribe([&](const AuthResult& r) {
      seen.emplace_back("succeeded");
      succeeded = r;
    });
    auto b = fresh.SignInFailed().Subscribe([&](const AuthError& e) {
      seen.emplace_back("failed");
      failed = e;
    });
    auto d = fresh.SignInCanceled().Subscribe([&] { seen.emplace_back("canceled"); });
    auto e = fresh.AuthStateChanged().Subscribe([&](const AuthStateChangedData& s) {
      seen.emplace_back("state " + std::string(ToString(s.Status)));
    });
    client->SetSignIn(c.status, c.userId, "Player");
    // Set for every case, so a case with nullopt also clears the exception left by an earlier one.
    client->ThrowOnPlayer(c.throwOnPlayer);
    fresh.Initialize(nullptr);
    fresh.SignIn();
    Frames(2);
    EXPECT_EQ(seen, c.events) << c.name;
    // The status has to be checked too, because the cancelled case also has the code None but must
    // not be signed in.
    EXPECT_EQ(fresh.IsSignedIn(), c.code == AuthErrorCode::None && c.status == SignInStatus::Success)
        << c.name;
    // The guard cannot hide a missing failure, since the comparison of the seen events above would
    // already have reported it.
    if (failed) {
      EXPECT_EQ(failed->Code(), c.code) << c.name;
      EXPECT_EQ(failed->Message(), c.message) << c.name;
      if (c.throwOnPlayer) {
        // What the platform threw is kept as the raw message, while the message itself stays a
        // fixed text.
        EXPECT_EQ(failed->RawMessage(), c.throwOnPlayer) << c.name;
      }
    }
    if (succeeded) {
      EXPECT_EQ(succeeded->UserId, "g123");
      EXPECT_EQ(succeeded->DisplayName, "Player");
      EXPECT_EQ(succeeded->ProviderId, "playgames");
      EXPECT_EQ(succeeded->Message, "Google Play Games sign-in completed.");
      EXPECT_EQ(fresh.UserId(), "g123");
      EXPECT_EQ(fresh.Email(), std::nullopt);
    }
  }
}

TEST_F(PlayGamesSignInTest, AMissingOrThrowingPlatformIsUnavailableAndActivationIsTriedAgain) {
  service.Initialize(nullptr);
  // The first attempt breaks during activation, before any player is asked for, and is reported as
  // unavailable together with the original exception.
  client->ThrowOnActivate("bridge missing");
  SignIn();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Code(), AuthErrorCode::GooglePlayUnavailable);
  EXPECT_EQ(error->Message(), "Google Play Games is unavailable.");
  EXPECT_EQ(error->RawMessage(), "bridge missing");
  EXPECT_TRUE(error->Exception());
  client->ThrowOnActivate(std::nullopt);
  SignIn();
  // The attempt that threw is not counted and not remembered as done, so the second sign-in
  // activates again and succeeds.
  EXPECT_EQ(client->Activations(), 1);
  EXPECT_TRUE(service.IsSignedIn());

  PlayGamesAuthorizationService noClient;
  std::optional<AuthError> failed;
  auto sub = noClient.SignInFailed().Subscribe([&](const AuthError& e) { failed = e; });
  // Emptying the slot before this service starts leaves it no client at all. The error has the
  // same code as a throwing activation, and it arrives without running a frame.
  platform::PlayGamesPlatform::Install(nullptr);
  noClient.Initialize(nullptr);
  noClient.SignIn();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->Code(), AuthErrorCode::GooglePlayUnavailable);
}

TEST_F(PlayGamesSignInTest, AFailedOrCanceledAttemptKeepsTheEarlierIdentity) {
  // A real sign-in comes first, so that there is an identity the later attempts could wrongly
  // erase.
  client->SetSignIn(SignInStatus::Success, "g7", "Seven");
  service.Initialize(nullptr);
  SignIn();
  ASSERT_TRUE(service.IsSignedIn());
  for (const SignInStatus status : {SignInStatus::Canceled, SignInStatus::InternalError}) {
    client->SetSignIn(status);
    SignIn();
    EXPECT_TRUE(service.IsSignedIn());
    EXPECT_EQ(service.UserId(), "g7");
    EXPECT_EQ(service.DisplayName(), "Seven");
    // The service and the event deliberately differ here: the service still answers with g7, while
    // the published state describes only the attempt that did not succeed.
    EXPECT_FALSE(state->IsSignedIn);  // the attempt's own state carries no identity
    EXPECT_EQ(state->UserId, std::nullopt);
  }
  // The cancelled attempt runs first and the internal error second, so the last event belongs to
  // the failure and the cancellation has to be searched for in the list.
  EXPECT_EQ(events.back(), "state Failed");
  EXPECT_NE(std::find(events.begin(), events.end(), "canceled"), events.end());
}

TEST_F(PlayGamesSignInTest, SignOutPublishesTheClearedStateBeforeSignedOut) {
  service.Initialize(nullptr);
  SignIn();
  // Drops the events of the sign-in so that only those of SignOut are compared.
  events.clear();
  service.SignOut();
  // A listener to SignedOut can rely on the cleared state having been published already.
  EXPECT_EQ(events, (std::vector<std::string>{"state SignedOut", "signed out"}));
  EXPECT_FALSE(service.IsSignedIn());
  EXPECT_EQ(service.UserId(), std::nullopt);
  // Signing out clears only the service's own identity; the games client stays authenticated.
  EXPECT_TRUE(client->IsAuthenticated());  // the platform is not told
}

TEST_F(PlayGamesSignInTest, AnAnswerAfterTheServiceIsGoneIsIgnored) {
  auto owned = std::make_unique<PlayGamesAuthorizationService>();
  owned->Initialize(nullptr);
  owned->SignIn();
  // The service goes away before a frame has run, so the client's answer finds its receiver gone.
  owned.reset();
  Frames(3);
  // There is no value left to compare; the test passes if delivering the late answer does not
  // touch the destroyed service.
  SUCCEED();
}

}  // namespace
}  // namespace tarn::authcloudsave
