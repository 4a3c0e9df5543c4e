#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"

namespace tarn {

// A bad constructor argument; what() names the parameter as the engine's argument
// errors do.
class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(const std::string& message, std::string paramName)
      : std::invalid_argument(message + " (Parameter '" + paramName + "')"),
        paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

// The engine's generic object pool: released elements wait on a stack for reuse (the
// most recently released is handed out first); beyond maxSize a released element goes
// to actionOnDestroy instead.
template <class T>
class ObjectPool {
 public:
  using CreateFunc = std::function<T*()>;
  using Action = std::function<void(T*)>;

  // Releases its element into the pool when it dies, unless released by hand first.
  class PooledObject {
   public:
    PooledObject() = default;
    PooledObject(T* element, ObjectPool* pool) : element_(element), pool_(pool) {}
    PooledObject(PooledObject&& other) noexcept
        : element_(std::exchange(other.element_, nullptr)), pool_(std::exchange(other.pool_, nullptr)) {}
    PooledObject& operator=(PooledObject&& other) noexcept {
      if (this != &other) {
        Dispose();
        element_ = std::exchange(other.element_, nullptr);
        pool_ = std::exchange(other.pool_, nullptr);
      }
      return *this;
    }
    PooledObject(const PooledObject&) = delete;
    PooledObject& operator=(const PooledObject&) = delete;
    ~PooledObject() {
      try {
        Dispose();
      } catch (...) {  // a destructor must not throw; the pool refused the element
      }
    }
    void Dispose() {
      if (pool_ != nullptr) std::exchange(pool_, nullptr)->Release(std::exchange(element_, nullptr));
    }

   private:
    T* element_ = nullptr;
    ObjectPool* pool_ = nullptr;
  };

  ObjectPool(CreateFunc createFunc, Action actionOnGet = {}, Action actionOnRelease = {},
             Action actionOnDestroy = {}, bool collectionCheck = true, int defaultCapacity = 10,
             int maxSize = 10000)
      : createFunc_(std::move(createFunc)),
        actionOnGet_(std::move(actionOnGet)),
        actionOnRelease_(std::move(actionOnRelease)),
        actionOnDestroy_(std::move(actionOnDestroy)),
        collectionCheck_(collectionCheck),
        maxSize_(maxSize) {
    if (!createFunc_) throw std::invalid_argument("createFunc");
    if (maxSize <= 0) throw ArgumentException("Max Size must be greater than 0", "maxSize");
    stack_.reserve(static_cast<std::size_t>(std::max(0, defaultCapacity)));
  }
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  int CountAll() const { return countAll_; }
  int CountInactive() const { return static_cast<int>(stack_.size()); }
  int CountActive() const { return countAll_ - CountInactive(); }

  T* Get() {
    T* element = nullptr;
    if (stack_.empty()) {
      element = createFunc_();
      ++countAll_;
    } else {
      element = stack_.back();
      stack_.pop_back();
    }
    if (actionOnGet_) actionOnGet_(element);
    return element;
  }
  PooledObject Get(T*& element) {
    element = Get();
    return PooledObject(element, this);
  }

  void Release(T* element) {
    if (collectionCheck_ && std::find(stack_.begin(), stack_.end(), element) != stack_.end())
      throw std::logic_error("Trying to release an object that has already been released to the pool.");
    if (actionOnRelease_) actionOnRelease_(element);
    if (CountInactive() < maxSize_) {
      stack_.push_back(element);
    } else {
      --countAll_;
      if (actionOnDestroy_) actionOnDestroy_(element);
    }
  }

  void Clear() {
    if (actionOnDestroy_) {
      for (T* element : stack_) actionOnDestroy_(element);
    }
    stack_.clear();
    countAll_ = 0;
  }

 private:
  CreateFunc createFunc_;
  Action actionOnGet_;
  Action actionOnRelease_;
  Action actionOnDestroy_;
  bool collectionCheck_;
  int maxSize_;
  int countAll_ = 0;
  std::vector<T*> stack_;
};

// Recycles instances of several templates at once: each template has a pool of its
// own, and an element handed out remembers the template it came from, so releasing
// needs only the element.
template <class T>
class MultiObjectPool {
 public:
  using TemplatePtr = const engine::Template*;
  using CreateFunc = std::function<T*(TemplatePtr)>;
  using Action = typename ObjectPool<T>::Action;

  MultiObjectPool(const std::vector<TemplatePtr>* templates, CreateFunc createFunc = {},
                  Action actionOnGet = {}, Action actionOnRelease = {}, Action actionOnDestroy = {},
                  bool collectionCheck = true, int defaultCapacity = 10, int maxSize = 10000) {
    if (maxSize <= 0) throw ArgumentException("Max Size must be greater than 0", "maxSize");
    if (templates == nullptr || templates->empty())
      throw ArgumentException("Invalid template list", "templates");
    if (!createFunc) createFunc = &MultiObjectPool::CreateCopy;
    _pools.reserve(static_cast<std::size_t>(std::max(0, defaultCapacity)));
    for (TemplatePtr source : *templates) {
      // A template listed twice keeps its last pool.
      _pools.insert_or_assign(
          source, std::make_unique<ObjectPool<T>>([createFunc, source] { return createFunc(source); },
                                                  actionOnGet, actionOnRelease, actionOnDestroy,
                                                  collectionCheck, defaultCapacity, maxSize));
    }
  }
  MultiObjectPool(const std::vector<TemplatePtr>& templates, CreateFunc createFunc = {},
                  Action actionOnGet = {}, Action actionOnRelease = {}, Action actionOnDestroy = {},
                  bool collectionCheck = true, int defaultCapacity = 10, int maxSize = 10000)
      : MultiObjectPool(&templates, std::move(createFunc), std::move(actionOnGet), std::move(actionOnRelease),
                        std::move(actionOnDestroy), collectionCheck, defaultCapacity, maxSize) {}
  MultiObjectPool(const MultiObjectPool&) = delete;
  MultiObjectPool& operator=(const MultiObjectPool&) = delete;
  ~MultiObjectPool() = default;

  // Throws std::out_of_range for a template that was not in the constructor's list.
  T* Get(TemplatePtr source) {
    T* element = PoolOf(source).Get();
    _activeObjects[element] = source;
    return element;
  }
  // The scope releases straight into the template's pool and leaves the element
  // recorded as handed out.
  typename ObjectPool<T>::PooledObject Get(TemplatePtr source, T*& element) {
    auto scope = PoolOf(source).Get(element);
    _activeObjects[element] = source;
    return scope;
  }

  // Throws std::out_of_range for an element this pool has not handed out (a second
  // release included: the first one forgot it).
  void Release(T* element) {
    auto it = _activeObjects.find(element);
    if (it == _activeObjects.end()) throw std::out_of_range("The element was not handed out by this pool.");
    PoolOf(it->second).Release(element);
    _activeObjects.erase(it);
  }

  void Clear() {
    std::vector<T*> handedOut;
    handedOut.reserve(_activeObjects.size());
    for (const auto& entry : _activeObjects) handedOut.push_back(entry.first);
    for (T* element : handedOut) Release(element);
    for (auto& entry : _pools) entry.second->Clear();
    _pools.clear();
    _activeObjects.clear();
  }
  void Dispose() { Clear(); }

  std::size_t ActiveCount() const { return _activeObjects.size(); }
  std::size_t TemplateCount() const { return _pools.size(); }
  // The pool of one template, or null.
  const ObjectPool<T>* FindPool(TemplatePtr source) const {
    auto it = _pools.find(source);
    return it == _pools.end() ? nullptr : it->second.get();
  }

 private:
  ObjectPool<T>& PoolOf(TemplatePtr source) {
    auto it = _pools.find(source);
    if (it == _pools.end()) throw std::out_of_range("The template is not one of this pool's templates.");
    return *it->second;
  }

  // A full copy of the template: its whole hierarchy, built anew.
  static T* CreateCopy(TemplatePtr source) {
    engine::GameObject* instance = engine::Instantiate(*source);
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return instance;
    } else {
      return instance != nullptr ? instance->GetComponent<T>() : nullptr;
    }
  }

  std::unordered_map<TemplatePtr, std::unique_ptr<ObjectPool<T>>> _pools;
  std::unordered_map<T*, TemplatePtr> _activeObjects;
};

}  // namespace tarn
