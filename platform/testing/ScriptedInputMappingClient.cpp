/*
 * Plays the host's side of input mapping: it keeps what it is given and throws where scripted.
 */
#include "platform/testing/ScriptedInputMappingClient.h"

#include <utility>

namespace tarn::platform {

void ScriptedInputMappingClient::SetInputMappingProvider(std::shared_ptr<InputMappingProvider> next) {
  // Counted even when refused; a refusal leaves the earlier provider in place.
  ++providerCalls;
  if (failProvider) throw InputSdkError(*failProvider);
  provider = std::move(next);
}

void ScriptedInputMappingClient::ClearInputMappingProvider() { provider.reset(); }

void ScriptedInputMappingClient::SetInputContext(const InputContext& context) {
  if (failContext) throw InputSdkError(*failContext);
  contexts.push_back(context);
}

InputMap ScriptedInputMappingClient::RequestMap() {
  return provider ? provider->OnProvideInputMap() : InputMap{};
}

}  // namespace tarn::platform
