/*
 * Keeps one input-mapping client per application and plays the host's side locally. Setting a
 * provider marks a request that a frame step answers once, while opening the overlay asks at once.
 * Both paths end in RequestMap, which does nothing without a provider.
 */
#include "platform/inputmapping/InputMappingClient.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/input/DeviceProfile.h"

namespace tarn::platform {

namespace {

struct InputMappingRegistry {
  std::shared_ptr<IInputMappingClient> client;
};

}  // namespace

std::shared_ptr<IInputMappingClient> PlayGamesInput::GetInputMappingClient() {
  InputMappingRegistry& registry = engine::Statics<InputMappingRegistry>();
  // Made on first use, so a client installed earlier is kept, and installing null brings a new
  // local host on the next call.
  if (!registry.client) registry.client = std::make_shared<PlayGamesPcHost>();
  return registry.client;
}

void PlayGamesInput::SetInputMappingClient(std::shared_ptr<IInputMappingClient> client) {
  engine::Statics<InputMappingRegistry>().client = std::move(client);
}

void PlayGamesInput::UsePlayGamesPcDevice() {
  engine::DeviceProfile::Set(engine::DeviceProfileData::PlayGamesPc());
}

void PlayGamesPcHost::SetInputMappingProvider(std::shared_ptr<InputMappingProvider> provider) {
  provider_ = std::move(provider);
  // Setting null works like clearing: nothing stays pending.
  requestPending_ = provider_ != nullptr;
  // The host answers in a later frame, not inside the registration call.
  if (!step_)
    step_ = engine::Application::Require().AddFrameStep([this] {
      if (!requestPending_) return;
      requestPending_ = false;
      RequestMap();
    });
}

void PlayGamesPcHost::ClearInputMappingProvider() {
  provider_.reset();
  requestPending_ = false;
}

void PlayGamesPcHost::SetInputContext(const InputContext& context) { contexts_.push_back(context); }

void PlayGamesPcHost::OpenOverlay() { RequestMap(); }

void PlayGamesPcHost::RequestMap() {
  if (!provider_) return;
  ++mapRequests_;
  lastMap_ = provider_->OnProvideInputMap();
}

}  // namespace tarn::platform
