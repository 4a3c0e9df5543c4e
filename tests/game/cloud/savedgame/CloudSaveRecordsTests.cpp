// The cloud-save options, their configuration asset, and the error and result records
// of the cloud save and sign-in services.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/cloud/auth/IAuthorizationService.h"
#include "game/cloud/savedgame/CloudSaveError.h"
#include "game/cloud/savedgame/CloudSaveServiceOptions.h"

namespace tarn::authcloudsave {
namespace {

// A sign-in service that only answers its identity.
class FixedAuthorization : public IAuthorizationService {
 public:
  // The two answers are stored independently, so a test can build pairs such as signed out with a
  // user id, or signed in without one.
  FixedAuthorization(bool signedIn, std::optional<std::string> userId)
      : signedIn_(signedIn), userId_(std::move(userId)) {}
  engine::Event<const AuthInitializeResult&>& InitializeSucceeded() override { return initialized_; }
  // Handed out for failed initialization and failed sign-in alike. The accessors must return
  // references, so the events live as members, and nothing in this class raises them.
  engine::Event<const AuthError&>& InitializeFailed() override { return error_; }
  engine::Event<const AuthResult&>& SignInSucceeded() override { return result_; }
  engine::Event<const AuthError&>& SignInFailed() override { return error_; }
  engine::Event<>& SignInCanceled() override { return plain_; }
  engine::Event<>& SignedOut() override { return plain_; }
  engine::Event<const AuthStateChangedData&>& AuthStateChanged() override { return state_; }
  bool IsInitialized() const override { return true; }
  bool IsSignedIn() const override { return signedIn_; }
  std::optional<std::string> UserId() const override { return userId_; }
  std::optional<std::string> DisplayName() const override { return std::nullopt; }
  std::optional<std::string> Email() const override { return std::nullopt; }
  std::optional<std::string> ProviderId() const override { return std::nullopt; }
  // Nothing to do, because IsInitialized answers true from construction on.
  void Initialize(const AuthServiceOptions*) override {}
  void SignIn() override {}
  void SignOut() override {}

 private:
  bool signedIn_;
  std::optional<std::string> userId_;
  engine::Event<const AuthInitializeResult&> initialized_;
  engine::Event<const AuthError&> error_;
  engine::Event<const AuthResult&> result_;
  engine::Event<> plain_;
  engine::Event<const AuthStateChangedData&> state_;
};

// The setters take any number and the getters answer within limits. The auto-save interval is held
// to 30..60, so 10 reads as 30 and 90 as 60, while 45 passes unchanged. A force-save cooldown of 0
// reads as 1, a pause cooldown of -3 reads as 0, and the quit cooldown keeps its fraction.
TEST(CloudSaveServiceConfig, ValuesReadClampedAndApplyToTheOptions) {
  CloudSaveServiceConfig config;
  config.SetAutoSaveIntervalSeconds(10);
  config.SetForceSaveCooldownSeconds(0);
  config.SetApplicationPauseSaveCooldownSeconds(-3);
  config.SetApplicationQuitSaveCooldownSeconds(2.5f);
  config.SetForceSaveOnApplicationQuit(false);
  EXPECT_EQ(config.AutoSaveIntervalSeconds(), 30);
  EXPECT_EQ(config.ForceSaveCooldownSeconds(), 1);
  EXPECT_EQ(config.ApplicationPauseSaveCooldownSeconds(), 0);
  EXPECT_EQ(config.ApplicationQuitSaveCooldownSeconds(), 2.5f);
  config.SetAutoSaveIntervalSeconds(90);
  EXPECT_EQ(config.AutoSaveIntervalSeconds(), 60);
  config.SetAutoSaveIntervalSeconds(45);
  EXPECT_EQ(config.AutoSaveIntervalSeconds(), 45);

  CloudSaveServiceOptions options;
  // The options get their own copy of the config, taken while the interval is 45.
  options.Config = std::make_shared<CloudSaveServiceConfig>(config);
  // Assigning Config is followed by an explicit ApplyConfig, which moves the clamped values into
  // the plain fields: the cooldown arrives as 1, not as the 0 that was set.
  options.ApplyConfig();
  EXPECT_EQ(options.AutoSaveIntervalSeconds, 45);
  EXPECT_EQ(options.ForceSaveCooldownSeconds, 1);
  EXPECT_EQ(options.ApplicationPauseSaveCooldownSeconds, 0);
  EXPECT_FALSE(options.ForceSaveOnApplicationQuit);
  // This switch was not touched on the config, so the value seen here is its default, unlike the
  // quit switch that was turned off above.
  EXPECT_TRUE(options.ForceSaveOnApplicationPause);
  config.ApplyTo(nullptr);  // nothing to apply to
}

TEST(CloudSaveServiceOptions, TheDefaultsNameTheGamesSavedGame) {
  const CloudSaveServiceOptions options;
  // The run tests look up their cloud slot under this same name, so changing the default means
  // changing their slot constant too.
  EXPECT_EQ(options.SavedGameFileName, "rovenhale_progress");
  EXPECT_EQ(options.SavedGameDescription, "Rovenhale progress");
  EXPECT_TRUE(options.RequireSignedInUser);
  EXPECT_EQ(options.SavedGameOperationTimeoutSeconds, 20);
  EXPECT_EQ(options.UsersCollectionPath, "users");
}

// Sources are tried in a fixed order. For the user id it is the authorization service, then
// UserIdProvider, then the UserId field. For sign-in it is the service, then IsSignedInProvider,
// then whether a user id can be resolved. The test adds sources from weakest to strongest on one
// options object, so each step depends on what the earlier ones left set.
TEST(CloudSaveServiceOptions, TheUserAndSignInComeFromTheFirstSourceThereIs) {
  CloudSaveServiceOptions options;
  EXPECT_FALSE(options.IsSignedIn());
  EXPECT_FALSE(options.ResolveUserId().has_value());
  options.UserId = "field";
  EXPECT_EQ(options.ResolveUserId(), "field");
  EXPECT_TRUE(options.IsSignedIn());  // a user id is enough without other sources
  // An empty id counts as no user, so it cannot stand in for a sign-in.
  options.UserId = "";
  EXPECT_FALSE(options.IsSignedIn());

  options.UserId = "field";
  options.UserIdProvider = [] { return std::optional<std::string>("provided"); };
  EXPECT_EQ(options.ResolveUserId(), "provided");
  options.UserIdProvider = [] { return std::optional<std::string>(); };
  EXPECT_EQ(options.ResolveUserId(), "field");  // a provider without an answer falls through
  // The id "field" still resolves and would be enough alone, but an explicit provider answer
  // outranks it.
  options.IsSignedInProvider = [] { return false; };
  EXPECT_FALSE(options.IsSignedIn());

  // Unlike a provider without an answer, a service without an id ends the search: "field" is still
  // set and is not used.
  FixedAuthorization noId(true, std::nullopt);
  options.AuthorizationService = &noId;
  EXPECT_FALSE(options.ResolveUserId().has_value());  // the service's answer, whatever it is
  // The service says true while IsSignedInProvider still says false, which shows that the service
  // is asked first.
  EXPECT_TRUE(options.IsSignedIn());
  FixedAuthorization signedOut(false, "auth-user");
  options.AuthorizationService = &signedOut;
  // Id and sign-in state are resolved separately, so a signed-out service can still supply an id.
  EXPECT_EQ(options.ResolveUserId(), "auth-user");
  EXPECT_FALSE(options.IsSignedIn());
}

TEST(CloudSaveError, AnEmptyMessageReadsAsTheCodesName) {
  struct Case {
    CloudSaveErrorCode code;
    const char* name;
  };
  // The rows must stay in the order of the enum, because the loop also uses a row's position as
  // the expected number of its code.
  const Case cases[] = {
      {CloudSaveErrorCode::None, "None"},
      {CloudSaveErrorCode::NotInitialized, "NotInitialized"},
      {CloudSaveErrorCode::InvalidKey, "InvalidKey"},
      {CloudSaveErrorCode::InvalidData, "InvalidData"},
      {CloudSaveErrorCode::UserNotSignedIn, "UserNotSignedIn"},
      {CloudSaveErrorCode::UserIdMissing, "UserIdMissing"},
      {CloudSaveErrorCode::DocumentNotFound, "DocumentNotFound"},
      {CloudSaveErrorCode::KeyNotFound, "KeyNotFound"},
      {CloudSaveErrorCode::FirestoreUnavailable, "FirestoreUnavailable"},
      {CloudSaveErrorCode::SerializationFailed, "SerializationFailed"},
      {CloudSaveErrorCode::OperationCanceled, "OperationCanceled"},
      {CloudSaveErrorCode::Unknown, "Unknown"},
  };
  for (const Case& c : cases) {
    // Built from a code alone, the error has no text of its own and falls back to the name.
    EXPECT_EQ(CloudSaveError(c.code).Message(), c.name);
    // The loop variable is a reference into the array, so subtracting the array start gives the
    // row index. InvalidKey sits in row 2 and must have the value 2, so inserting or reordering
    // codes fails here.
    EXPECT_EQ(static_cast<int>(c.code), static_cast<int>(&c - cases));
  }
  EXPECT_EQ(CloudSaveError::None().Message(), "None");
  const CloudSaveError full(CloudSaveErrorCode::InvalidData, "bad", "key", "raw");
  EXPECT_EQ(full.Message(), "bad");
  EXPECT_EQ(full.Key(), "key");
  EXPECT_EQ(full.RawMessage(), "raw");

  // The result takes its key and message from the error, so the caller does not pass them again.
  const auto failed = CloudSaveResult::Failed(CloudSaveStatus::Failed, full);
  EXPECT_FALSE(failed.Success());
  EXPECT_EQ(failed.Key, "key");
  EXPECT_EQ(failed.Message, "bad");
  EXPECT_TRUE(CloudSaveInitializeResult::Initialized("u", "ok").Success());
  EXPECT_EQ(CloudSaveInitializeResult::Initialized("u", "ok").Error.Code(), CloudSaveErrorCode::None);
  // The false is part of the answer, not a failure: a completed lookup succeeds either way.
  EXPECT_TRUE(CloudExistsResult::Completed("k", false, "m").Success());
}

TEST(AuthRecords, ResultsFillTheirMessagesAndErrors) {
  EXPECT_EQ(AuthError(AuthErrorCode::NotInitialized, "").Message(), "NotInitialized");
  EXPECT_EQ(AuthError::None().Message(), "None");
  // The cancel text is filled in on both the result and its error, so a reader of either one sees
  // the same sentence.
  const AuthResult canceled = AuthResult::CanceledResult();
  EXPECT_TRUE(canceled.Canceled());
  EXPECT_EQ(canceled.Message, "Authorization was canceled.");
  EXPECT_EQ(canceled.Error.Code(), AuthErrorCode::SignInCanceled);
  EXPECT_EQ(canceled.Error.Message(), "Authorization was canceled.");
  // Without an error to report, the result makes up one with code Unknown and a general text.
  // Initialization does the same with its own wording.
  const AuthResult failed = AuthResult::Failed(std::nullopt);
  EXPECT_EQ(failed.Error.Code(), AuthErrorCode::Unknown);
  EXPECT_EQ(failed.Message, "Unknown authorization error.");
  EXPECT_EQ(AuthInitializeResult::Failed(std::nullopt).Message,
            "Unknown authorization initialization error.");
  EXPECT_TRUE(AuthInitializeResult::Initialized("Authorization service initialized.").Success());
  // A missing third value does not keep a sign-in from being a success.
  EXPECT_TRUE(AuthResult::SignedIn("1", "n", std::nullopt, "playgames", "ok").Success());
  EXPECT_EQ(AuthServiceOptions().EditorMockUserId, "editor-user");
}

}  // namespace
}  // namespace tarn::authcloudsave
