#pragma once

#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "game/cloud/auth/AuthRecords.h"

namespace tarn::authcloudsave {

// A sign-in service: its outcome arrives as events, its identity as properties. Events
// are subscribed and unsubscribed through the engine's events they return.
class IAuthorizationService {
 public:
  virtual ~IAuthorizationService() = default;

  virtual engine::Event<const AuthInitializeResult&>& InitializeSucceeded() = 0;
  virtual engine::Event<const AuthError&>& InitializeFailed() = 0;
  virtual engine::Event<const AuthResult&>& SignInSucceeded() = 0;
  virtual engine::Event<const AuthError&>& SignInFailed() = 0;
  virtual engine::Event<>& SignInCanceled() = 0;
  virtual engine::Event<>& SignedOut() = 0;
  virtual engine::Event<const AuthStateChangedData&>& AuthStateChanged() = 0;

  virtual bool IsInitialized() const = 0;
  virtual bool IsSignedIn() const = 0;
  virtual std::optional<std::string> UserId() const = 0;
  virtual std::optional<std::string> DisplayName() const = 0;
  virtual std::optional<std::string> Email() const = 0;
  virtual std::optional<std::string> ProviderId() const = 0;

  // No options: the defaults.
  virtual void Initialize(const AuthServiceOptions* options) = 0;
  virtual void SignIn() = 0;
  virtual void SignOut() = 0;
};

}  // namespace tarn::authcloudsave
