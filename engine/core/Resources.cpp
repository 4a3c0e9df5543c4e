#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"

namespace tarn::engine {

std::optional<std::string> Resources::ReadAssetFile(const std::filesystem::path& relative) {
  const std::filesystem::path full = Application::Require().assetsPath() / relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Resources::ReadRecordAsset(std::string_view path, const std::function<void(const Json&)>& read) {
  std::optional<std::string> text = ReadAssetFile(std::string(path) + ".json");
  if (!text) return false;
  try {
    read(JsonUtility::Parse(*text));
    return true;
  } catch (const std::exception& e) {
    Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return false;
  }
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  for (const char* suffix : {"", ".json", ".txt"}) {
    if (auto text = ReadAssetFile(std::string(path) + suffix)) return text;
  }
  return std::nullopt;
}

void Resources::RegisterTemplate(std::string path, std::function<GameObject*()> build) {
  auto& templates = Statics<ResourcesState>().templates;
  // Registering a path again keeps its Template object: pools and finished loads hold
  // pointers to it, which must neither dangle nor keep building the old objects.
  if (auto it = templates.find(path); it != templates.end()) {
    it->second->build = std::move(build);
    return;
  }
  auto t = std::make_unique<Template>(Template{path, std::move(build)});
  templates.emplace(std::move(path), std::move(t));
}

const Template* Resources::LoadTemplate(std::string_view path) {
  ResourcesState& state = Statics<ResourcesState>();
  auto it = state.templates.find(path);
  return it == state.templates.end() ? nullptr : it->second.get();
}

void ResourceRequest::Cancel() {
  if (done_) return;
  canceled_ = true;
}

ResourceRequestPtr Resources::LoadTemplateAsync(std::string_view path) {
  Application& app = Application::Require();
  ResourcesState& state = app.State<ResourcesState>();
  auto request = std::make_shared<ResourceRequest>(std::string(path));
  request->startFrame_ = app.time().frameCount;
  ++state.asyncLoadsStarted;
  state.pending.push_back(request);
  if (!state.asyncStep) {
    state.asyncStep = app.AddFrameStep([&state, &app] {
      // Completion handlers may start new loads: take the due ones out first.
      std::vector<ResourceRequestPtr> due;
      std::erase_if(state.pending, [&](const ResourceRequestPtr& r) {
        if (r->canceled_) return true;
        if (r->startFrame_ >= app.time().frameCount) return false;
        due.push_back(r);
        return true;
      });
      for (const ResourceRequestPtr& r : due) {
        if (r->canceled_) continue;
        r->asset_ = LoadTemplate(r->path_);
        r->done_ = true;
        // The due loads are already out of the queue: a throwing handler must not
        // keep the others from completing.
        try {
          r->completed.Invoke(*r);
        } catch (const std::exception& e) {
          Debug::LogException(e);
        }
      }
    });
  }
  return request;
}

std::int64_t Resources::AsyncLoadsStarted() { return Statics<ResourcesState>().asyncLoadsStarted; }

std::size_t Resources::UnloadUnusedAssets() {
  ResourcesState& state = Statics<ResourcesState>();
  ++state.unloadUnusedCalls;
  std::size_t freed = 0;
  // Freeing one asset may release the last hold on another: go again until a pass
  // frees nothing.
  for (bool again = true; again;) {
    // Dropped after the pass: an asset's destructor must not see the map mid-erase.
    std::vector<std::shared_ptr<void>> dropped;
    for (auto it = state.assets.begin(); it != state.assets.end();) {
      if (it->second.fromFile && it->second.object.use_count() == 1) {
        dropped.push_back(std::move(it->second.object));
        it = state.assets.erase(it);
      } else {
        ++it;
      }
    }
    freed += dropped.size();
    again = !dropped.empty();
  }
  return freed;
}

std::int64_t Resources::UnloadUnusedAssetsCalls() { return Statics<ResourcesState>().unloadUnusedCalls; }

namespace {
// Cancels the load when the awaiting frame ends before it: on a cancelled token, and
// also when the frame is destroyed while it waits (a stopped routine, a dropped task),
// which runs no catch block.
struct CancelUnlessDone {
  explicit CancelUnlessDone(ResourceRequestPtr r) : request(std::move(r)) {}
  CancelUnlessDone(const CancelUnlessDone&) = delete;
  CancelUnlessDone& operator=(const CancelUnlessDone&) = delete;
  ~CancelUnlessDone() {
    if (request && !request->isDone()) request->Cancel();
  }
  ResourceRequestPtr request;
};
}  // namespace

Task<const Template*> Resources::LoadTemplateTask(std::string path, std::stop_token token) {
  const ResourceRequestPtr request = LoadTemplateAsync(path);
  const CancelUnlessDone guard{request};
  // A named awaitable and a plain pointer (the frame keeps the request): g++ 12 destroys
  // a temporary awaitable of a co_await twice, which double-released a captured handle.
  const ResourceRequest* watched = request.get();
  const WaitUntil loaded([watched] { return watched->isDone(); }, std::move(token));
  co_await loaded;
  co_return request->asset();
}

namespace {
GameObject* Build(const Template& source, Transform* parent, const glm::vec3* position,
                  const glm::quat* rotation) {
  World& world = Application::Require().world();
  world.BeginConstruction();
  GameObject* root = nullptr;
  try {
    root = source.build ? source.build() : nullptr;
    if (root != nullptr) {
      if (parent != nullptr) root->transform()->SetParent(parent, false);
      if (position != nullptr) root->transform()->SetPosition(*position);
      if (rotation != nullptr) root->transform()->SetRotation(*rotation);
    }
  } catch (...) {
    world.EndConstruction();
    throw;
  }
  world.EndConstruction();
  return root;
}
}  // namespace

GameObject* Instantiate(const Template& source, Transform* parent) {
  return Build(source, parent, nullptr, nullptr);
}

GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
  return Build(source, parent, &position, &rotation);
}

}  // namespace tarn::engine
