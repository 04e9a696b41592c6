// Cached, type-erased asset loading.
#include "engine/internal/Assets.h"

#include <nlohmann/json.hpp>

namespace tamago {

// Finds an asset by C++ type and JSON reference, first in the cache, then through the loader
// registered for that type.
std::shared_ptr<void> Assets::loadErased(std::type_index type, const nlohmann::json& ref,
                                         std::string& error) {
    const auto key = std::make_pair(type, ref.dump());
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) {
        error = "no loader for this kind of asset";
        return nullptr;
    }
    auto asset = loader->second(engine_, ref, error);
    // A failed load is not kept, so the next request for it runs the loader again.
    if (asset) cache_[key] = asset;
    return asset;
}

}  // namespace tamago
