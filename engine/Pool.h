// Reuse instead of reallocation: a stack of released instances handed out again, and one shared pool
// of lists per element type that are emptied when given back (the UI text outline borrows its vertex
// list from it for every outlined text it draws).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tamago {

template <class T>
class ObjectPool {
  public:
    using Action = std::function<void(T&)>;

    ObjectPool(Action onGet = nullptr, Action onRelease = nullptr)
        : onGet_(std::move(onGet)), onRelease_(std::move(onRelease)) {}

    // A released instance, or a new one when none is waiting; the get action runs on it.
    std::unique_ptr<T> get() {
        std::unique_ptr<T> e;
        if (stack_.empty()) {
            e = std::make_unique<T>();
            ++countAll_;
        } else {
            e = std::move(stack_.back());
            stack_.pop_back();
        }
        if (onGet_) onGet_(*e);
        return e;
    }
    // The release action runs on it, then it waits for the next get. None is ignored.
    void release(std::unique_ptr<T> element) {
        if (!element) return;
        if (onRelease_) onRelease_(*element);
        stack_.push_back(std::move(element));
    }

    int32_t countAll() const { return countAll_; }
    int32_t countInactive() const { return int32_t(stack_.size()); }
    int32_t countActive() const { return countAll_ - countInactive(); }

  protected:
    std::vector<std::unique_ptr<T>> stack_;
    Action onGet_, onRelease_;
    int32_t countAll_ = 0;
};

// One pool of std::vector<T> per T for the whole program (main thread only).
template <class T>
class ListPool {
  public:
    static std::unique_ptr<std::vector<T>> get() { return pool().get(); }
    static void release(std::unique_ptr<std::vector<T>> list) { pool().release(std::move(list)); }
    static ObjectPool<std::vector<T>>& pool() {
        static ObjectPool<std::vector<T>> p(nullptr, [](std::vector<T>& l) { l.clear(); });
        return p;
    }
};

}  // namespace tamago
