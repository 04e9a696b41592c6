// The active components of one kind in drawing order, kept from frame to frame: sorted by a key
// (lower first), equal keys in hierarchy order, and sorted again only when the kind's list changes
// (a component added, moved or deleted) or a key does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace tamago {

// Key is a function object answering the int a T sorts by.
template <class T, class Key>
class KindOrder {
  public:
    // The enabled ones on active objects, in order; valid until the next call.
    const std::vector<T*>& update(const Engine& engine) {
        auto list = engine.kindList<T>();
        bool sorted = true;
        if (list != source_) {
            source_ = std::move(list);
            entries_.clear();
            entries_.reserve(source_->size());
            for (uint32_t i = 0; i < source_->size(); ++i) {
                const Engine::KindEntry& e = (*source_)[i];
                entries_.push_back({Key{}(*e.as<T>()), i, e.component, e.as<T>()});
                if (i > 0 && before(entries_[i], entries_[i - 1])) sorted = false;
            }
        } else {
            for (size_t i = 0; i < entries_.size(); ++i) {
                entries_[i].key = Key{}(*entries_[i].item);
                if (i > 0 && before(entries_[i], entries_[i - 1])) sorted = false;
            }
        }
        if (!sorted) std::sort(entries_.begin(), entries_.end(), before);
        active_.clear();
        for (const Entry& e : entries_)
            if (e.component->isActiveAndEnabled()) active_.push_back(e.item);
        return active_;
    }

  private:
    struct Entry {
        int key;
        uint32_t rank;  // place in hierarchy order
        Component* component;
        T* item;
    };
    static bool before(const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.rank < b.rank;
    }
    std::shared_ptr<const Engine::KindList> source_;
    std::vector<Entry> entries_;
    std::vector<T*> active_;
};

}  // namespace tamago
