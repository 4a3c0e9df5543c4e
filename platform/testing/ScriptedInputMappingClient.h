#pragma once

// A double of the Play Games PC input-mapping client for tests: it records the
// provider and every context, asks for the map only when the test says, and refuses
// the calls the test names.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/inputmapping/InputMappingClient.h"

namespace tarn::platform {

class ScriptedInputMappingClient : public IInputMappingClient {
 public:
  void SetInputMappingProvider(std::shared_ptr<InputMappingProvider> provider) override;
  void ClearInputMappingProvider() override;
  void SetInputContext(const InputContext& context) override;

  // ---- the script ----
  // Each, when set, is thrown as an InputSdkError with this message.
  std::optional<std::string> failProvider;
  std::optional<std::string> failContext;
  // The host asks the provider for its map now (the empty map without a provider).
  InputMap RequestMap();

  // ---- what happened ----
  std::shared_ptr<InputMappingProvider> provider;
  int providerCalls = 0;
  std::vector<InputContext> contexts;
};

}  // namespace tarn::platform
