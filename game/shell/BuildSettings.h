// Reads one string of the build settings (settings/build.json in the resources).
#pragma once

#include <string>
#include <string_view>

namespace tamago {

class Engine;

// The string at a dotted path ("privacyPolicyUrl", "share.hashTag"); empty when it is not there.
std::string buildSetting(Engine& engine, std::string_view dottedPath);

}  // namespace tamago
