/*
 * Turns the selected car's key into a template path and loads that template asynchronously into
 * the network pool's cache. PreloadSelectedCar resolves the key and hands the path to Preload,
 * which notes it in the shared PreloaderState; the completion handler clears the note and stores
 * the asset. One path is noted at a time, so a newer request replaces the older note without
 * stopping the older load.
 */
#include "game/vehicle/assembly/RaceCarTemplatePreloader.h"

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/NetworkSetup.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"

namespace tarn {

namespace {
struct PreloaderState {
  std::string _loadingPath;
};
}  // namespace

const std::string& RaceCarTemplatePreloader::LoadingPath() {
  return engine::Statics<PreloaderState>()._loadingPath;
}

void RaceCarTemplatePreloader::PreloadSelectedCar() {
  const CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService();
  CarDataChecker* checker = CarDataChecker::instance();
  if (selection == nullptr || checker == nullptr || !checker->AllCars) return;
  const std::optional<std::string>& key = selection->SelectedCarKey();
  if (!key || key->empty()) return;
  CarData& catalogue = *checker->AllCars;
  if (catalogue.AllCars().empty()) return;
  CarInfo* info = nullptr;
  // The default car needs a catalogue with entries, so the empty check has to stay ahead of this
  // fallback.
  if (!catalogue.TryGetCarInfoByKey(*key, info)) info = &catalogue.GetDefaultCarInfo();
  if (!info->path.empty()) Preload(info->path);
}

void RaceCarTemplatePreloader::Preload(std::string_view path) {
  auto* cache = NetworkSetup::DefaultPoolCache();
  if (cache == nullptr) return;
  PreloaderState& state = engine::Statics<PreloaderState>();
  if (cache->find(path) != cache->end() || path == state._loadingPath) return;
  state._loadingPath = std::string(path);
  engine::ResourceRequestPtr request = engine::Resources::LoadTemplateAsync(path);
  // The request outlives the subscription's handler only through this capture; the
  // handler runs once and the request is dropped with its event.
  request->completed.Add([requested = std::string(path)](engine::ResourceRequest& done) {
    PreloaderState& s = engine::Statics<PreloaderState>();
    // If B was requested while A was loading, the note already says B and must survive A's
    // completion.
    if (s._loadingPath == requested) s._loadingPath.clear();
    auto* pool = NetworkSetup::DefaultPoolCache();
    // The cache is searched again because the path may have been added during the load; a failed
    // load adds nothing.
    if (pool != nullptr && done.asset() != nullptr && pool->find(requested) == pool->end())
      pool->emplace(requested, done.asset());
  });
}

}  // namespace tarn
