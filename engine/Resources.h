// Resource files by path as bytes, from the resource folder (build/resources or the install prefix).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamago {

class Resources {
  public:
    Resources() = default;
    explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}

    // The file's bytes, or none when it is missing. A name without an extension also finds "<name>.png".
    // Paths stay inside the resource folder: absolute paths and ".." parts answer none.
    std::optional<std::vector<uint8_t>> read(std::string_view path) const;
    std::optional<std::string> readText(std::string_view path) const;
    // The file that `read` would open, if any.
    std::optional<std::filesystem::path> locate(std::string_view path) const;
    const std::filesystem::path& root() const { return root_; }

    // The resource folder for a program at `exe`: `TAMAGO_RESOURCES`, then beside the program,
    // then the install prefix's share/tamago/resources.
    static std::filesystem::path findRoot(const std::filesystem::path& exe);

  private:
    std::filesystem::path root_;
};

// A resource's name without its folder and extension: "audio/se06.wav" and "se06" are both "se06".
std::string resourceStem(const std::string& path);

}  // namespace tamago
