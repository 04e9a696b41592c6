// What the browser build does differently from the desktop, behind the interfaces both use: the
// persistent storage's flush and the other tab's hold on it (Files' StorageHooks), the share, the
// safe area from the page, and the frame loop driven by the page's display refresh.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/Math.h"
#include "platform/share/SharePlugin.h"

namespace tamago {

class Engine;

// Flushes the data folder to the browser's storage after each save; a tab that found another tab
// playing is refused the save lock (the game then says so and does not write).
void installWebStorage();
// Called at the start of a frame after the page's storage changed hands: `held` when this tab took the
// data over from another (the program takes the data folder and reads it again), false when it handed
// the data to another tab (the program lets the folder go).
void onWebStorageChange(void (*changed)(Engine&, bool held));
// The language the game's texts are in (0 Japanese, 1 traditional Chinese), for the page's own notices.
void tellPageLanguage(int languageIndex);

// The Web Share API with the text and the picture where the browser takes files, else the text on the
// clipboard and the picture as a download.
std::unique_ptr<ShareTarget> createWebShareTarget();

// The page's safe area (CSS env(safe-area-inset-*)) in canvas pixels, from the top-left, or none when
// the page has no insets.
bool webSafeArea(int screenWidth, int screenHeight, RectF& fromTopLeft);

// The player's save file through the page: a download of `bytes` named `name` (false when the page
// could not offer it), and the page's file chooser. What the player chose reaches `chosen` at the start
// of the next frame: its bytes and its name, or `unreadable` saying why nothing could be taken.
bool webOfferDownload(std::span<const uint8_t> bytes, const std::string& name);
void webRequestUpload();
void onWebUpload(void (*chosen)(Engine&, std::span<const uint8_t> bytes, const std::string& name,
                                const std::string& unreadable));

// Hands the page the reason the program could not start, which it shows over itself.
void webStartFailed(const std::string& message);
// What the program wrote to standard error lately, as the page keeps it (platform/web/report.js).
std::string pageLog();

// Runs the engine once per display refresh for as long as the page lives; never returns.
[[noreturn]] void runInBrowser(Engine& engine);

}  // namespace tamago
