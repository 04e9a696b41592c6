// The save transform as plain functions: AES-128-CBC with zero padding, key and IV from PBKDF2-HMAC-SHA1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamago {

using QabBytes = std::vector<uint8_t>;

// The save transform's pass phrase and salt, from the build settings ("settings/build.json").
struct QabSaveKeySettings {
    std::string passPhrase;
    std::string salt;
};

// Raised when the build settings are missing or malformed; the message never carries their values.
class QabSettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kQabSettingsPath = "settings/build.json";

// The "save" fields of the settings text; none (a missing file) or bad JSON throws QabSettingsError.
QabSaveKeySettings parseSaveKeySettings(const std::optional<std::string>& settingsText);

// Encrypts (widening to whole 16-byte blocks with zeros) or decrypts (keeping the given length) all of
// `src`. The key is derived once for each pass phrase and salt a thread uses in turn.
QabBytes qabAesTransform(const QabSaveKeySettings& keys, std::span<const uint8_t> src, bool encode);

}  // namespace tamago
