// What the program does differently as a desktop program and as a browser page, chosen when it is
// built: app/HostDesktop.cpp or app/HostWeb.cpp. Everything else in main is the same on both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "game/progress/SaveTransfer.h"
#include "platform/share/SharePlugin.h"

namespace tamago {

class Engine;

namespace host {

// Whether a window can open: a desktop needs a display server; a page always has its canvas.
bool hasDisplay(const char* (*env)(const char*));

// A window keeps its recording, trace and log for crash and bug reports. A browser tab has no
// signals, pipes or threads to write them with, and its console keeps the log.
extern const bool kKeepsReports;

// Before the data folder is first touched: the browser's storage flushes after each save.
void prepareStorage();
// At start: how the C library's allocator gives memory back (a desktop; a page's heap only grows).
void prepareMemory();

// The page's safe area (CSS env(safe-area-inset-*)) in screen pixels from the top-left; false where
// there is none (always, on a desktop).
bool pageSafeArea(int screenWidth, int screenHeight, RectF& fromTopLeft);

// Where a window's shares go: the clipboard and the pictures folder on a desktop, the browser's share
// sheet (or the clipboard and a download) in a page.
std::unique_ptr<ShareTarget> createWindowShare(Engine& engine);

// The program could not start (a bad option, an unknown scene): a page shows the reason over itself,
// since its console is out of a player's sight; a desktop has printed it already.
void tellStartFailure(const std::string& message);
// How an exported save reaches the player and an imported one comes back: a file beside the data folder
// on a desktop (its path told on screen); in a page, a download and an upload (none until the page
// wires them: platform/web).
std::unique_ptr<SaveTransfer> createSaveTransfer(Engine& engine);

// Runs the frames: up to `frames` (0: until the game quits) on a desktop, returning then; in a page,
// once per display refresh for as long as the page lives, never returning.
void run(Engine& engine, uint64_t frames);

}  // namespace host
}  // namespace tamago
