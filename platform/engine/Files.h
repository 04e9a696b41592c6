// Whole-file reads and atomic whole-file writes, used by every store that rewrites a file in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamago {

std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path);

// Writes into a temporary file in the same folder, flushes it to disk, then renames it over `path`,
// so a crash or a full disk leaves either the old file or the new one, never a truncated one.
// Answers false (and leaves any old file untouched) when any step fails.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
bool writeFileAtomically(const std::filesystem::path& path, const std::string& text);

}  // namespace tamago
