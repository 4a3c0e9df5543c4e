/*
 * Backs the static device facades with records held in the current application's state, so
 * applications do not share settings. Most accessors hand out the record by reference and changes
 * apply in place. The steps with logic of their own are filling in the device id, keeping the safe
 * area in line with the view, and announcing quality changes.
 */
#include "engine/device/Device.h"

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {

struct SystemInfoStatics {
  // Set once the id has been filled in, which waits for first use because it needs the
  // application's seed.
  bool filled = false;
  SystemInfoData data;
};

struct QualityStatics {
  QualityData data;
  Event<int, int> levelChanged;
};

struct NetworkStatics {
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

// A stable per-seed device id, so applications with different seeds look like
// different devices.
std::string DerivedIdentifier(std::uint32_t seed) {
  std::uint64_t state = 0xD1B54A32D192ED03ULL ^ seed;
  std::string out;
  constexpr char kHex[] = "0123456789abcdef";
  for (int word = 0; word < 2; ++word) {
    // Each round advances the state by a fixed step and mixes a copy, giving 64 bits that are
    // written as 16 hex digits, lowest four bits first; two rounds make 32 digits.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    z ^= z >> 31U;
    for (int i = 0; i < 16; ++i, z >>= 4U) out.push_back(kHex[z & 0xFU]);
  }
  return out;
}

void FillIdentifier(SystemInfoData& data) {
  if (data.deviceUniqueIdentifier.empty())
    data.deviceUniqueIdentifier = DerivedIdentifier(Application::Require().options().seed);
}

}  // namespace

SystemInfoData& SystemInfo::Data() {
  auto& s = Statics<SystemInfoStatics>();
  if (!s.filled) {
    FillIdentifier(s.data);
    s.filled = true;
  }
  return s.data;
}

void SystemInfo::Set(SystemInfoData data) {
  // An id supplied by the caller is kept; only an empty one is derived.
  FillIdentifier(data);
  auto& s = Statics<SystemInfoStatics>();
  s.data = std::move(data);
  s.filled = true;
}

ScreenData& Screen::Data() { return Statics<ScreenData>(); }

void Screen::Set(ScreenData data) { Data() = std::move(data); }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  ScreenData& d = Data();
  const Rect whole{0.0F, 0.0F, static_cast<float>(d.width), static_cast<float>(d.height)};
  // Must compare against the old size, before width and height are overwritten. Going from
  // 1920x1080 to 1280x720, a full safe area becomes 1280x720, while an inset one stays as it was.
  if (d.safeArea == whole)
    d.safeArea = Rect{0.0F, 0.0F, static_cast<float>(width), static_cast<float>(height)};
  d.width = width;
  d.height = height;
  d.fullScreen = fullScreen;
}

QualityData& QualitySettings::Data() { return Statics<QualityStatics>().data; }

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  auto& s = Statics<QualityStatics>();
  if (index < 0 || index >= static_cast<int>(s.data.names.size())) return;
  // Recorded even when the level stays the same, though no event follows then.
  s.data.lastApplyExpensiveChanges = applyExpensiveChanges;
  const int previous = s.data.level;
  if (previous == index) return;
  // Stored before the event is raised, so listeners that ask for the level get the new one.
  s.data.level = index;
  s.levelChanged.Invoke(previous, index);
}

std::shared_ptr<RenderPipelineAsset> QualitySettings::renderPipeline() {
  const QualityData& d = Data();
  // The pipeline list may be shorter than the list of names, and Data() lets callers set any
  // level, so both ends are checked.
  if (d.level < 0 || d.level >= static_cast<int>(d.renderPipelines.size())) return nullptr;
  return d.renderPipelines[static_cast<std::size_t>(d.level)];
}

Event<int, int>& QualitySettings::activeQualityLevelChanged() {
  return Statics<QualityStatics>().levelChanged;
}

NetworkReachability Network::internetReachability() { return Statics<NetworkStatics>().reachability; }

void Network::SetInternetReachability(NetworkReachability value) {
  Statics<NetworkStatics>().reachability = value;
}

PackageInfoData& PackageInfo::Data() { return Statics<PackageInfoData>(); }

PackageInfoData PackageInfo::Query() {
  const PackageInfoData& d = Data();
  if (d.failQuery) throw PackageQueryError(d.failureMessage);
  return d;
}

ApplicationInfoData& ApplicationInfo::Data() { return Statics<ApplicationInfoData>(); }

}  // namespace tarn::engine
