// Safe references to engine-owned things: a Ref reads as none once its target has been removed.
#pragma once

#include <memory>

namespace tamago {

// Shared between an owner and every Ref to it; the owner clears `alive` when it is removed.
struct LifeToken {
    bool alive = true;
};

// Owned by each object and component; hands out the token Refs hold on to.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<LifeToken>()) {}
    Lifetime(const Lifetime&) : token_(std::make_shared<LifeToken>()) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() { token_->alive = false; }

    void end() { token_->alive = false; }
    bool alive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

  private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            ptr_ = p;
            token_ = p->refLifetime().token();
        }
    }
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.ptrUnchecked()), token_(o.tokenUnchecked()) {}

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }

    T* ptrUnchecked() const { return ptr_; }
    const std::shared_ptr<LifeToken>& tokenUnchecked() const { return token_; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace tamago
