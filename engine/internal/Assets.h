// Assets named in scene data (sprites, animation controllers, audio clips), loaded once and shared.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json_fwd.hpp>

namespace tamago {

class Engine;

// The key under which scene data names an asset of type T: {"sprite": "art/egg.png"}.
// Each asset type specialises this next to its own definition. An area's asset type may also bring
// its own loader, `static std::shared_ptr<T> load(Engine&, const nlohmann::json& ref, std::string&)`:
// every engine then reads that asset without the area being installed or named by the engine.
template <class T>
struct AssetKind;

template <class T>
using AssetLoader = std::function<std::shared_ptr<T>(Engine&, const nlohmann::json& ref, std::string& error)>;

class Assets {
  public:
    explicit Assets(Engine& engine) : engine_(engine) {}

    template <class T>
    void setLoader(AssetLoader<T> loader) {
        loaders_[typeid(T)] = [loader](Engine& e, const nlohmann::json& ref, std::string& err) {
            return std::static_pointer_cast<void>(loader(e, ref, err));
        };
    }
    template <class T>
    bool hasLoader() const {
        return loaders_.count(typeid(T)) != 0;
    }

    // The asset that `ref` names (the whole reference object: {"sprite": "...", "pivot": [0, 0]}),
    // loaded on first use and cached; none with `error` set when it cannot be loaded.
    template <class T>
    std::shared_ptr<T> load(const nlohmann::json& ref, std::string& error) {
        if constexpr (requires { &AssetKind<T>::load; })
            if (!hasLoader<T>()) setLoader<T>(&AssetKind<T>::load);
        return std::static_pointer_cast<T>(loadErased(typeid(T), ref, error));
    }
    void clear() { cache_.clear(); }

  private:
    using ErasedLoader = std::function<std::shared_ptr<void>(Engine&, const nlohmann::json&, std::string&)>;
    std::shared_ptr<void> loadErased(std::type_index type, const nlohmann::json& ref, std::string& error);

    Engine& engine_;
    std::map<std::type_index, ErasedLoader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

}  // namespace tamago
