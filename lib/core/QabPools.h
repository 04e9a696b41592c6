// The library's pools under the names its callers use: QabObjectPool<T> hands released instances out
// again instead of creating new ones, and QabListPool<T> is the one shared pool of lists of T (the same
// pool the UI text outline borrows its vertex list from), emptied when given back.
#pragma once

#include <memory>
#include <vector>

#include "engine/Pool.h"

namespace tamago {

template <class T>
class QabObjectPool : public ObjectPool<T> {
  public:
    using Action = typename ObjectPool<T>::Action;
    QabObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
        : ObjectPool<T>(std::move(actionOnGet), std::move(actionOnRelease)) {}

    std::unique_ptr<T> Get() { return this->get(); }
    // No check against giving the same instance back twice: ownership makes it impossible.
    void Release(std::unique_ptr<T> element) { this->release(std::move(element)); }
    int32_t countAll() const { return this->countAll_; }
    int32_t countActive() const { return ObjectPool<T>::countActive(); }
    int32_t countInactive() const { return ObjectPool<T>::countInactive(); }
};

template <class T>
class QabListPool {
  public:
    static std::unique_ptr<std::vector<T>> Get() { return ListPool<T>::get(); }
    static void Release(std::unique_ptr<std::vector<T>> toRelease) {
        ListPool<T>::release(std::move(toRelease));
    }
    static ObjectPool<std::vector<T>>& s_ListPool() { return ListPool<T>::pool(); }
};

}  // namespace tamago
