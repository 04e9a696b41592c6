// Carrying the save between devices: the platform's way of handing an exported save file to the player
// and of taking one from them (a download and an upload in a page, a file beside the data folder on
// the desktop). The options window's export and import go through the engine's SaveTransfer service.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tamago {

class Engine;

// The name an exported save is offered under, and where a desktop's import looks for one.
inline constexpr const char* kSaveExportName = "tamago-save.sav";

class SaveTransfer {
  public:
    virtual ~SaveTransfer() = default;
    // Hands the player `bytes` (a save file's 8192 bytes) as a file called `name`. Answers where it
    // went, for the player's notice ("" when it could not be handed over).
    virtual std::string offerDownload(std::span<const uint8_t> bytes, const std::string& name) = 0;
    // Asks the player for a save file. The platform hands what they chose, between frames and perhaps
    // much later, to the SaveUpload it was made with; nothing when they cancel.
    virtual void requestUpload() = 0;
};

// What the player chose for an import: the file's bytes and where it came from (its name or path), or,
// with no bytes, `unreadable` saying why nothing could be taken. The program's hands it to
// GameDataManager::importOffered or importUnreadable.
using SaveUpload = void (*)(Engine& engine, std::span<const uint8_t> bytes, const std::string& from,
                            const std::string& unreadable);

}  // namespace tamago
