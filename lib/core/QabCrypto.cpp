// The save transform: AES-128-CBC with zero padding, key and IV from PBKDF2-HMAC-SHA1 of build settings.
#include "lib/core/QabCrypto.h"

#include <mbedtls/aes.h>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/platform_util.h>

#include <cstring>
#include <nlohmann/json.hpp>

namespace tamago {

namespace {

// Turns the build settings text into a pass phrase and salt, and encrypts or decrypts byte buffers
// with a key made from them. parseSaveKeySettings runs first, and its result is passed to each
// qabAesTransform call, which derives 32 bytes through deriveKey and uses them for that one call.
// Nothing is kept between calls, so data decrypts only with the settings that encrypted it.
constexpr int kIterations = 1000;
constexpr int kBlock = 16;

// The key and IV: 32 bytes of PBKDF2-HMAC-SHA1 over the pass phrase and salt.
bool deriveKey(const QabSaveKeySettings& keys, uint8_t (&derived)[32]) {
    // Initialised before setup so that the free below is valid even when setup fails.
    mbedtls_md_context_t md;
    mbedtls_md_init(&md);
    // The last setup argument asks for HMAC buffers, which PBKDF2 needs; a failed setup skips the
    // derivation.
    const bool ok = mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA1), 1) == 0 &&
                    mbedtls_pkcs5_pbkdf2_hmac(
                        &md, reinterpret_cast<const unsigned char*>(keys.passPhrase.data()),
                        keys.passPhrase.size(), reinterpret_cast<const unsigned char*>(keys.salt.data()),
                        keys.salt.size(), kIterations, sizeof derived, derived) == 0;
    mbedtls_md_free(&md);
    return ok;
}

// The last derivation of this thread, by its pass phrase and salt: a program derives the same key for
// every save and load of a run (a fuzzer for every input), and 1000 iterations are its cost.
bool derivedKey(const QabSaveKeySettings& keys, uint8_t (&derived)[32]) {
    struct Cache {
        std::string passPhrase, salt;
        uint8_t derived[32];
        bool valid = false;
        ~Cache() { mbedtls_platform_zeroize(derived, sizeof derived); }
    };
    thread_local Cache cache;
    if (!cache.valid || cache.passPhrase != keys.passPhrase || cache.salt != keys.salt) {
        cache.valid = false;
        if (!deriveKey(keys, cache.derived)) return false;
        cache.passPhrase = keys.passPhrase;
        cache.salt = keys.salt;
        cache.valid = true;
    }
    std::memcpy(derived, cache.derived, sizeof derived);
    return true;
}

}  // namespace

QabSaveKeySettings parseSaveKeySettings(const std::optional<std::string>& text) {
    if (!text) throw QabSettingsError(std::string("build settings ") + kQabSettingsPath + " are missing");
    // With exceptions turned off, bad text gives a discarded value, which becomes a
    // QabSettingsError below.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded())
        throw QabSettingsError(std::string("build settings ") + kQabSettingsPath + " are not JSON");
    const auto save = json.find("save");
    // A missing, non-object or non-text value becomes an empty string, so the single emptiness
    // check below covers every case.
    auto field = [&](const char* name) {
        if (save == json.end() || !save->is_object()) return std::string();
        const auto it = save->find(name);
        return it != save->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    QabSaveKeySettings s{field("passPhrase"), field("salt")};
    if (s.passPhrase.empty() || s.salt.empty())
        throw QabSettingsError(std::string("build settings ") + kQabSettingsPath +
                               " lack the text fields save.passPhrase and save.salt");
    return s;
}

QabBytes qabAesTransform(const QabSaveKeySettings& keys, std::span<const uint8_t> src, bool encodeFlag) {
    uint8_t derived[32];
    if (!derivedKey(keys, derived)) {
        mbedtls_platform_zeroize(derived, sizeof derived);
        throw std::runtime_error("save key derivation failed");
    }

    // Zero padding: the input is widened to whole blocks with zero bytes. Decryption keeps the
    // length it was given.
    QabBytes in(src.begin(), src.end());
    in.resize((in.size() + kBlock - 1) / kBlock * kBlock, 0);
    QabBytes out(in.size());

    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    unsigned char iv[kBlock];
    std::memcpy(iv, derived + 16, kBlock);
    const bool ok =
        (encodeFlag ? mbedtls_aes_setkey_enc(&aes, derived, 128)
                    : mbedtls_aes_setkey_dec(&aes, derived, 128)) == 0 &&
        (in.empty() || mbedtls_aes_crypt_cbc(&aes, encodeFlag ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT,
                                             in.size(), iv, in.data(), out.data()) == 0);
    mbedtls_aes_free(&aes);
    mbedtls_platform_zeroize(derived, sizeof derived);
    mbedtls_platform_zeroize(iv, sizeof iv);
    if (!ok) throw std::runtime_error("save transform failed");
    if (!encodeFlag) out.resize(src.size());
    return out;
}

}  // namespace tamago
