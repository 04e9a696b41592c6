// The save transform: AES-128-CBC with zero padding, key and IV from PBKDF2-HMAC-SHA1 of build settings.
#include "lib/core/QabCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace tamago {

namespace {

constexpr int kIterations = 1000;
constexpr int kBlock = 16;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

QabSaveKeySettings parseSaveKeySettings(const std::optional<std::string>& text) {
    if (!text) throw QabSettingsError(std::string("build settings ") + kQabSettingsPath + " are missing");
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded())
        throw QabSettingsError(std::string("build settings ") + kQabSettingsPath + " are not JSON");
    const auto save = json.find("save");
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
    if (PKCS5_PBKDF2_HMAC(keys.passPhrase.data(), static_cast<int>(keys.passPhrase.size()),
                          reinterpret_cast<const unsigned char*>(keys.salt.data()),
                          static_cast<int>(keys.salt.size()), kIterations, EVP_sha1(), sizeof derived,
                          derived) != 1)
        throw std::runtime_error("save key derivation failed");

    // Zero padding: the input is widened to whole blocks with zero bytes. Decryption keeps the
    // length it was given.
    QabBytes in(src.begin(), src.end());
    in.resize((in.size() + kBlock - 1) / kBlock * kBlock, 0);
    QabBytes out(in.size() + kBlock);

    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int n1 = 0, n2 = 0;
    const bool ok =
        ctx &&
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, derived, derived + 16, encodeFlag ? 1 : 0) ==
            1 &&
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
        EVP_CipherUpdate(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) == 1;
    OPENSSL_cleanse(derived, sizeof derived);
    if (!ok) throw std::runtime_error("save transform failed");
    out.resize(encodeFlag ? static_cast<size_t>(n1 + n2) : src.size());
    return out;
}

}  // namespace tamago
