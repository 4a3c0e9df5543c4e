/*
 * Converts parameter texts to booleans and integers, reduces nested exceptions to one message, and
 * holds the client that callers share. The first request for that client takes the installed
 * instance, else asks the factory, else builds the local client from the default source, and keeps
 * the result. The factory and source therefore matter only while no instance is held.
 */
#include "platform/remoteconfig/RemoteConfigClient.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/text/EnumNames.h"
#include "platform/remoteconfig/LocalRemoteConfigClient.h"

namespace tarn::platform {

// For "load failed" wrapping "disk full" the result is "disk full". A level that is not a
// std::exception leaves the message of the level outside it, and the depth limit ends very long
// chains.
std::string InnermostMessage(const std::exception_ptr& error) {
  if (!error) return "unknown error";
  std::string message = "unknown error";
  std::exception_ptr current = error;
  // Walk down the nesting; each level that is a std::exception replaces the message.
  for (int depth = 0; current && depth < 64; ++depth) {
    std::exception_ptr next;
    try {
      // An exception made by std::throw_with_nested can match both typed handlers, so the nested
      // one has to come first; otherwise the walk would stop at the outermost level.
      std::rethrow_exception(current);
    } catch (const std::nested_exception& nested) {
      // std::nested_exception does not derive from std::exception, so the message is reached by a
      // cast across to the other base.
      if (const auto* e = dynamic_cast<const std::exception*>(&nested)) message = e->what();
      next = nested.nested_ptr();
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
    current = next;
  }
  return message;
}

std::string_view ToString(LastFetchStatus status) {
  static constexpr engine::EnumName<LastFetchStatus> kNames[] = {
      {LastFetchStatus::Success, "Success"},
      {LastFetchStatus::Failure, "Failure"},
      {LastFetchStatus::Pending, "Pending"},
  };
  // The fallback in these three functions is the value a new ConfigInfo or ConfigValue starts
  // with.
  return engine::EnumNameOr(status, kNames, "Pending");
}

std::string_view ToString(FetchFailureReason reason) {
  static constexpr engine::EnumName<FetchFailureReason> kNames[] = {
      {FetchFailureReason::Invalid, "Invalid"},
      {FetchFailureReason::Throttled, "Throttled"},
      {FetchFailureReason::Error, "Error"},
  };
  return engine::EnumNameOr(reason, kNames, "Invalid");
}

std::string_view ToString(ValueSource source) {
  static constexpr engine::EnumName<ValueSource> kNames[] = {
      {ValueSource::StaticValue, "StaticValue"},
      {ValueSource::DefaultValue, "DefaultValue"},
      {ValueSource::RemoteValue, "RemoteValue"},
  };
  return engine::EnumNameOr(source, kNames, "StaticValue");
}

namespace {

std::string_view Trim(std::string_view text) {
  // The cast matters because std::isspace is undefined for negative char values.
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct ClientRegistry {
  std::shared_ptr<IRemoteConfigClient> instance;
  RemoteConfigClient::Factory factory;
  std::string defaultSource;
};

ClientRegistry& Registry() { return engine::Statics<ClientRegistry>(); }

}  // namespace

bool ConfigValue::BooleanValue() const {
  // " Yes " reads as true and a text of spaces alone counts as empty, so false; "2" matches
  // neither list and throws.
  const std::string value = Lower(Trim(text));
  if (value == "1" || value == "true" || value == "t" || value == "yes" || value == "y" || value == "on")
    return true;
  if (value.empty() || value == "0" || value == "false" || value == "f" || value == "no" || value == "n" ||
      value == "off")
    return false;
  throw ConfigValueFormatError("the value is not a boolean");
}

std::int64_t ConfigValue::LongValue() const {
  std::string_view value = Trim(text);
  if (value.empty()) return 0;
  // std::from_chars accepts a leading minus but no plus. A lone "+" leaves nothing to parse and
  // ends as a format error.
  if (value.front() == '+') value.remove_prefix(1);
  std::int64_t result = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
  // Tested before the general error so that 9223372036854775808, one above the maximum, is
  // reported as overflow and not as bad text.
  if (ec == std::errc::result_out_of_range)
    throw std::overflow_error("the value is outside the 64-bit range");
  // The end check rejects "12abc", where parsing succeeds with 12 but stops at the "a".
  if (ec != std::errc() || end != value.data() + value.size())
    throw ConfigValueFormatError("the value is not an integer");
  return result;
}

std::shared_ptr<IRemoteConfigClient> RemoteConfigClient::DefaultInstance() {
  ClientRegistry& registry = Registry();
  if (registry.instance) return registry.instance;
  std::shared_ptr<IRemoteConfigClient> made =
      registry.factory ? registry.factory()
                       : std::make_shared<LocalRemoteConfigClient>(registry.defaultSource);
  // Checked before anything is stored, so after a null from the factory the next call tries again.
  if (!made) throw std::runtime_error("the remote configuration client has no default instance");
  registry.instance = std::move(made);
  return registry.instance;
}

bool RemoteConfigClient::HasInstance() { return Registry().instance != nullptr; }

// Null drops the current client, and the next DefaultInstance() makes a new one; holders of the
// old pointer keep theirs.
void RemoteConfigClient::SetDefaultInstance(std::shared_ptr<IRemoteConfigClient> client) {
  Registry().instance = std::move(client);
}

// Leaves an existing instance in place, so it must be called before the first DefaultInstance() or
// after the instance was cleared.
void RemoteConfigClient::SetFactory(Factory factory) { Registry().factory = std::move(factory); }

void RemoteConfigClient::SetDefaultSource(std::string source) {
  Registry().defaultSource = std::move(source);
}

// The reference points into the registry, so a later SetDefaultSource() changes the text seen
// through it. It need not be what the current client reads, since an installed client or a factory
// is not given it here.
const std::string& RemoteConfigClient::DefaultSource() { return Registry().defaultSource; }

}  // namespace tarn::platform
