// The readable JSON form of the library's sprite animation record, compiled to its byte form and back.
// The format is described in tools/qabanim/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamago::qabanim {

// Throws std::invalid_argument naming the JSON path of the first thing that doesn't fit the record
// (a count or value out of its byte range, a module, frame or sprite that doesn't exist).
std::vector<uint8_t> compileRecord(const nlohmann::json& anim);
// The record's meaning in the JSON form (module values whole, frames with their sprites, actions as
// runs of steps). Throws std::invalid_argument when the bytes are malformed.
nlohmann::json decompileRecord(const std::vector<uint8_t>& bytes, size_t offset = 0);

}  // namespace tamago::qabanim
