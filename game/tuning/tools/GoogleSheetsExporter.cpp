/*
 * Flattens per-car tuning settings into plain records and posts JSON to a configured web address.
 * Export builds the records; the UploadData template turns data into text and passes it to the
 * coroutine here, which checks the address, sends the request and waits for it frame by frame.
 * Failures go to the log, since the task carries no result for the caller.
 */
#include "game/tuning/tools/GoogleSheetsExporter.h"

#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/net/WebRequest.h"

namespace tarn::TuningSheets {

namespace {

// "https://host:port/path" -> "host:port"; empty when it is no URL with a host.
std::string HostOf(std::string_view url, std::string_view& scheme) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return {};
  // The scheme is a view into url, so the caller must keep that string alive while using it.
  scheme = url.substr(0, colon);
  std::string_view rest = url.substr(colon + 3);
  // Cutting the path off first keeps an @ inside it from being taken for the end of the user part.
  // With no delimiter, the whole rest is kept.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  return std::string(rest);
}

bool IsLoopback(std::string_view host) {
  // A bracketed IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8080"
  // gives "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the empty name matches
  // nothing.
  const std::string_view name =
      host.starts_with("[") ? host.substr(0, host.find(']') + 1) : host.substr(0, host.find(':'));
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

}  // namespace

CarTuning::CarTuning(tarn::TuningCategory category, tarn::TuningType type,
                     const std::vector<BaseTuningInfo*>& infos)
    : TuningCategory(category), TuningType(type) {
  for (const BaseTuningInfo* info : infos) {
    if (info == nullptr) continue;
    const GameItemInfoPtr& item = info->GlobalGameItem();
    // An element without a game item is exported with the text "null", not an empty string.
    TuningInfo.emplace_back(info->ItemID(), info->UnlockType(), item != nullptr ? item->ID() : "null",
                            info->Price());
  }
}

AllCarsInfo CarsTuningData::Export(const std::vector<tarn::CarTuningSettings>& settings) {
  AllCarsInfo all;
  for (const tarn::CarTuningSettings& car : settings) {
    // A car without an id or tuning data is left out, but one whose categories all lack data still
    // gets an entry with no records.
    if (!car.CarID() || !car.TuningData()) continue;
    std::vector<TuningSheets::CarTuning> records;
    for (const TuningDataCategoryInfo& category : car.TuningData()->AvailableCategories())
      if (category.Data() != nullptr)
        records.emplace_back(category.Category, category.TuningType, category.Data()->GetAvailableElements());
    all.Info.emplace_back(car.CarID()->ID(), std::move(records));
  }
  return all;
}

std::optional<std::string> GoogleSheetsExporter::webAppUrl() {
  // getenv needs a terminated string, which a string_view does not promise. Unset and empty count
  // as the same.
  const char* value = std::getenv(std::string(UrlSetting).c_str());
  if (value == nullptr || *value == '\0') {
    engine::Debug::LogError("Google Sheets upload: " + std::string(UrlSetting) +
                            " is not set; nothing is sent");
    return std::nullopt;
  }
  const std::string url(value);
  std::string_view scheme;
  const std::string host = HostOf(url, scheme);
  if (host.empty() || !(scheme == "https" || (scheme == "http" && IsLoopback(host)))) {
    // The address stays out of the log: it is the script's access path.
    engine::Debug::LogError("Google Sheets upload: " + std::string(UrlSetting) +
                            " must be an https address; nothing is sent");
    return std::nullopt;
  }
  return url;
}

// The text is taken by value so that the coroutine owns it across its suspensions.
engine::Task<> GoogleSheetsExporter::UploadData(std::string json) {
  // Logged before the address check, so the export can be read even when nothing is sent.
  engine::Debug::Log(json);
  const std::optional<std::string> url = webAppUrl();
  if (!url) co_return;
  engine::WebRequest request = engine::WebRequest::Post(*url, json, "application/json");
  request.SetRequestHeader("Content-Type", "application/json");
  request.SetRedirectLimit(RedirectLimit);
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();
  const engine::WebRequestResult result = request.result();
  if (result == engine::WebRequestResult::ConnectionError ||
      result == engine::WebRequestResult::ProtocolError) {
    engine::Debug::LogError("Error in data values Google Sheets: " + request.error());
    co_return;
  }
  // The literal is split after the escape because the following "e" is a hex digit and would be
  // read as part of it.
  engine::Debug::Log(
      "Data suc\xEF\xBF\xBD"
      "essful sended! Wait response from server: " +
      request.downloadHandler().text());
}

}  // namespace tarn::TuningSheets
