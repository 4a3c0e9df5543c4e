/*
 * Answers whether the hosted services can be used and which app instance is the default, from an
 * installed function when there is one and from a local fallback otherwise. The functions and the
 * fallback instance share one state object obtained through engine::Statics, and each call looks
 * there again, so a replacement takes effect from the next call.
 */
#include "platform/remoteconfig/HostedApp.h"

#include "engine/core/Application.h"
#include "engine/text/EnumNames.h"

namespace tarn::platform {

std::string_view ToString(DependencyStatus status) {
  static constexpr engine::EnumName<DependencyStatus> kNames[] = {
      {DependencyStatus::Available, "Available"},
      {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
      {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
      {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
      {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
      {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
      {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
      {DependencyStatus::UnavailableOther, "UnavailableOther"},
  };
  return engine::EnumNameOr(status, kNames, "UnavailableOther");
}

namespace {

struct HostedAppState {
  HostedApp::DependencyCheck check;
  HostedApp::InstanceQuery query;
  std::shared_ptr<HostedAppInstance> local;
};

HostedAppState& State() { return engine::Statics<HostedAppState>(); }

}  // namespace

ClientTask<DependencyStatus> HostedApp::CheckAndFixDependenciesAsync() {
  HostedAppState& state = State();
  // The installed check runs anew on each call and its exceptions reach the caller. The fallback's
  // task has already ended, so a continuation runs at once.
  if (state.check) return state.check();
  return CompletedTask(DependencyStatus::Available);
}

std::shared_ptr<HostedAppInstance> HostedApp::DefaultInstance() {
  HostedAppState& state = State();
  // A null from the query is passed on, not replaced by the local instance.
  if (state.query) return state.query();
  if (!state.local)
    state.local = std::make_shared<HostedAppInstance>(HostedAppInstance{{"tarn-racing-local", "local"}});
  return state.local;
}

// An empty function brings the fallback answer back.
void HostedApp::SetDependencyCheck(DependencyCheck check) { State().check = std::move(check); }

void HostedApp::SetInstanceQuery(InstanceQuery query) { State().query = std::move(query); }

}  // namespace tarn::platform
