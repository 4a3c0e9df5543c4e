#include "engine/device/UrlOpener.h"

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {
struct UrlOpenerState {
  std::vector<std::string> opened;
  Event<const std::string&> urlOpened;
};
}  // namespace

void UrlOpener::OpenURL(std::string_view url) {
  UrlOpenerState& s = Statics<UrlOpenerState>();
  s.opened.emplace_back(url);
  // A copy: a handler may open another link and grow the list under the reference.
  const std::string opened = s.opened.back();
  s.urlOpened.Invoke(opened);
}

const std::vector<std::string>& UrlOpener::openedUrls() { return Statics<UrlOpenerState>().opened; }

void UrlOpener::Clear() { Statics<UrlOpenerState>().opened.clear(); }

Event<const std::string&>& UrlOpener::urlOpened() { return Statics<UrlOpenerState>().urlOpened; }

}  // namespace tarn::engine
