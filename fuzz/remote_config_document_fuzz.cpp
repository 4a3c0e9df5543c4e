// The remote-configuration document (parameter names to texts) from an operator's
// file or an HTTP answer: any bytes must either parse or be refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/remoteconfig/LocalRemoteConfigClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto parsed = tarn::platform::LocalRemoteConfigClient::ParseDocument(text, &error);
  if (!parsed && error.empty()) std::abort();  // a refusal always says why
  return 0;
}
