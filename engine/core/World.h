#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {

class Application;

// The scene objects of one application and the engine's callback order over them.
class World {
 public:
  explicit World(Application& app);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  GameObject* CreateGameObject(std::string name);
  void Attach(GameObject& go, std::unique_ptr<Component> component);
  // For GameObject::CreatePooled: an object of that shape destroyed earlier, made new
  // again (registered afresh, as Create and AddComponent would make it, its component
  // rebuilt by `renew`) and handed back; null when none waits.
  GameObject* ReusePooled(std::size_t typeNumber, std::string_view name, void (*renew)(Component&));
  void SetActive(GameObject& go, bool active);
  void SetEnabled(Component& component, bool enabled);
  void SetParent(Transform& child, Transform* parent);

  void Destroy(Object& obj, float delaySeconds);
  void DestroyImmediate(Object& obj);
  void DontDestroyOnLoad(GameObject& go);
  // Destroys at once every object of the scene (scene unloading).
  void DestroySceneObjects(int sceneHandle);
  void DestroyAll();

  // While a construction batch is open (scene building, template instantiation),
  // Awake and OnEnable wait until the whole batch exists, so editor-set values can
  // be filled in first and objects can find each other from Awake.
  void BeginConstruction();
  void EndConstruction();

  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  // The immediate-mode interface pass: a layout call, then a drawing call, of OnGUI on
  // every started, active and enabled IGuiDrawer component (GuiDrawer.h), in creation order.
  void RunGui();
  // While the pass runs: 0 in the layout call, 1 in the drawing call; -1 outside it.
  int guiPhase() const { return guiPhase_; }
  // Counts OnGUI calls, so the interface can tell one call from the next.
  std::uint64_t guiCalls() const { return guiCalls_; }
  // The component whose OnGUI runs now, or null.
  const Component* guiDrawer() const { return guiDrawer_; }
  void FlushDestroyed(double now);
  // Calls `fn` on every active and enabled component that has awoken, whether or not it
  // wants frame callbacks: focus, pause and quit reach every component.
  void ForEachActive(const std::function<void(Component&)>& fn);
  // Named messages to `go`'s components, and with `toChildren` to its active descendants'.
  void DeliverMessage(GameObject& go, std::string_view method, bool toChildren);

  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> AllGameObjects() const;

 private:
  friend class GameObject;
  void Activate(GameObject& go);    // the object became active in hierarchy
  void Deactivate(GameObject& go);  // it stopped being active in hierarchy
  void Wake(Component& c);
  void EnableIfNeeded(Component& c);
  void DisableIfNeeded(Component& c);
  void MarkDestroy(GameObject& go);
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void DetachBehaviour(Component& c);
  void Register(GameObject& go, Component& c);  // the bookkeeping of a component just attached
  void Compact();
  template <class Fn>
  void ForEachBehaviour(std::vector<Component*>& list, Fn&& fn);
  void QueueStart(Component& c);
  void Deliver(GameObject& go, std::string_view method, bool toChildren);

  Application& app_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  // The frame-callback components whose class overrides FixedUpdate, Update, LateUpdate
  // (all three when it is not known), each in creation order: a pass calls only those
  // with work, and in a large scene most have none in most passes.
  std::vector<Component*> fixedUpdaters_;
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Component*> guiDrawers_;  // the IGuiDrawer components, creation order
  int guiPhase_ = -1;
  std::uint64_t guiCalls_ = 0;
  const Component* guiDrawer_ = nullptr;
  std::vector<Component*> attached_;  // every component but the transforms, creation order
  std::vector<Component*> pendingWake_;
  std::vector<std::unique_ptr<Component>> graveyard_;  // destroyed alone, freed at the next safe point
  // Destroyed objects made by GameObject::CreatePooled, kept for the next such call: a
  // sound played again and again then allocates nothing. Nothing reaches them here.
  std::vector<std::unique_ptr<GameObject>> pooled_;
  struct PendingDestroy {
    Ref<Object> target;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  // Kept between frames: a frame with a destruction still waiting allocates nothing.
  std::vector<Object*> dueScratch_;
  std::vector<PendingDestroy> laterScratch_;
  int constructionDepth_ = 0;
  int iterating_ = 0;
  bool needsCompact_ = false;
  // Frame-callback components that are awake, enabled and active but not yet started, in
  // creation order. Every change that can make a component startable passes through
  // Wake, which queues it here, so a frame with nothing to start costs nothing, however
  // many components wait on inactive objects. An entry that stopped being startable is
  // dropped when the pass reaches it and queued again by its next Wake.
  std::vector<Component*> startable_;
  // Queued during a pass at or before the walk's position: started by the next pass.
  std::vector<Component*> startableLater_;
  std::size_t startCursor_ = 0;
  bool startPassRunning_ = false;
};

}  // namespace tarn::engine
