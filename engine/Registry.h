// The component registry's builder: every kind registers its name, its scene fields and its callable
// operations once, one line each:
//
//   reg.add<FryPan>("FryPanScript").field("guardFrames", &FryPan::guardFrames).op("Raise", &FryPan::Raise);
//
// Scene files create components by kind name and set fields by these names; buttons, sliders and
// animation events call the operations. This header brings in the JSON library and the field codecs:
// only the files that register kinds (the *Kinds.cpp files and the areas' registration) include it;
// the lookups are in KindInfo.h.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/KindInfo.h"
#include "engine/internal/FieldCodec.h"

namespace tamago {

template <class T>
class KindBuilder {
  public:
    KindBuilder(Registry& reg, std::vector<FieldInfo>& fields, std::vector<OpInfo>* ops)
        : reg_(reg), fields_(fields), ops_(ops) {}

    template <class F>
    KindBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.load = [member](void* o, const Json& j, LoadContext& ctx, const std::string& path) {
            return FieldCodec<F>::decode(j, static_cast<T*>(o)->*member, ctx, path);
        };
        f.remap = [member](void* o, const ObjectMap& map) {
            FieldCodec<F>::remap(static_cast<T*>(o)->*member, map);
        };
        f.type = typeid(F);
        f.address = [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); };
        if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float>) {
            f.numeric = std::is_same_v<F, bool>  ? NumericType::Bool
                        : std::is_same_v<F, int> ? NumericType::Int
                                                 : NumericType::Float;
            f.getNumber = [member](const void* o) {
                return static_cast<float>(static_cast<const T*>(o)->*member);
            };
            f.setNumber = [member](void* o, float v) {
                if constexpr (std::is_same_v<F, bool>)
                    static_cast<T*>(o)->*member = v != 0;
                else if constexpr (std::is_same_v<F, int>)
                    static_cast<T*>(o)->*member = static_cast<int>(std::lround(v));
                else
                    static_cast<T*>(o)->*member = v;
            };
        }
        fields_.push_back(std::move(f));
        return *this;
    }

    // Marks the field added last as the one that animation tracks of its type write (a sprite, a
    // colour, an alpha): .field("color", &SpriteRenderer::color).animated().
    KindBuilder& animated() {
        if (!fields_.empty()) fields_.back().animated = true;
        return *this;
    }

    KindBuilder& op(std::string name, void (T::*fn)()) {
        return addOp(std::move(name), ArgType::None,
                     [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    KindBuilder& op(std::string name, void (T::*fn)(int)) {
        return addOp(std::move(name), ArgType::Int,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    KindBuilder& op(std::string name, void (T::*fn)(float)) {
        return addOp(std::move(name), ArgType::Float,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    KindBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        return addOp(std::move(name), ArgType::String, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    KindBuilder& op(std::string name, void (T::*fn)(std::string)) {
        return addOp(std::move(name), ArgType::String, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }

    // Takes over the fields and operations of an already registered base kind.
    template <class B>
    KindBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const ComponentKind* b = reg_.find(typeid(B));
        if (b) {
            for (const auto& f : b->fields) fields_.push_back(rebase<B>(f));
            if (ops_)
                for (const auto& o : b->ops) ops_->push_back(o);
        }
        return *this;
    }

  private:
    template <class B>
    static FieldInfo rebase(const FieldInfo& f) {
        // Base fields were registered against B*; convert the derived pointer before forwarding.
        FieldInfo r = f;
        auto up = [](void* o) -> void* { return static_cast<B*>(static_cast<T*>(o)); };
        auto cup = [](const void* o) -> const void* {
            return static_cast<const B*>(static_cast<const T*>(o));
        };
        if (f.load)
            r.load = [l = f.load, up](void* o, const Json& j, LoadContext& c, const std::string& p) {
                return l(up(o), j, c, p);
            };
        if (f.remap) r.remap = [m = f.remap, up](void* o, const ObjectMap& map) { m(up(o), map); };
        if (f.getNumber) r.getNumber = [g = f.getNumber, cup](const void* o) { return g(cup(o)); };
        if (f.setNumber) r.setNumber = [s = f.setNumber, up](void* o, float v) { s(up(o), v); };
        if (f.address) r.address = [a = f.address, up](void* o) { return a(up(o)); };
        return r;
    }
    KindBuilder& addOp(std::string name, ArgType arg, std::function<void(Component&, const OpArg&)> call) {
        if (ops_) ops_->push_back({std::move(name), arg, std::move(call)});
        return *this;
    }

    Registry& reg_;
    std::vector<FieldInfo>& fields_;
    std::vector<OpInfo>* ops_;
};

template <class T>
KindBuilder<T> Registry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "registered kinds are components");
    auto kind = std::make_unique<ComponentKind>();
    kind->name = name;
    kind->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) kind->make = [] { return std::make_unique<T>(); };
    if constexpr (std::is_copy_constructible_v<T>)
        kind->clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
    ComponentKind* raw = kind.get();
    kinds_.push_back(std::move(kind));
    byName_[name] = raw;
    byType_[typeid(T)] = raw;
    return KindBuilder<T>(*this, raw->fields, &raw->ops);
}

template <class R>
KindBuilder<R> Registry::record() {
    auto& slot = records_[typeid(R)];
    if (!slot) slot = std::make_unique<RecordInfo>();
    return KindBuilder<R>(*this, slot->fields, nullptr);
}

}  // namespace tamago
