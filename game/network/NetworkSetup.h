#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/SceneManager.h"

namespace tarn::engine {
class Application;
struct Template;
}  // namespace tarn::engine
namespace tarn::platform::mp {
class Client;
}

namespace tarn {

// Hands the room client what only the game knows: which event codes only the master
// may raise, which templates peers may have instantiated here, which scenes a room
// may load, and how instantiation and scene loads are carried out by the engine.
class NetworkSetup {
 public:
  NetworkSetup() = delete;

  // Applies everything to the application's client once it has started (before the
  // first scene loads), so the authored catalogues are readable.
  static void Install(engine::Application& app);
  // The same, at once, to the current application's client.
  static void Apply();
  static void Apply(platform::mp::Client& client);

  // The car catalogue's gameplay templates (the untouched copy when the checker
  // holds one, and the authored catalogue).
  static std::set<std::string> AllowedTemplates();
  // Every map's gameplay scene and the main-menu scenes.
  static std::set<int> AllowedScenes();
  // Another networked template, for the objects later features share.
  static void AddAllowedTemplate(const std::string& path);

  // The client's default pool: the templates its instantiate hook has loaded, by
  // resource path. Null while another hook is installed on the current client.
  static std::map<std::string, const engine::Template*, std::less<>>* DefaultPoolCache();

  // The engine load started by the client's latest networked scene load (the
  // master's own or a room's automatic one); null before any.
  static engine::AsyncOperationPtr CurrentNetworkLoad();
};

}  // namespace tarn
