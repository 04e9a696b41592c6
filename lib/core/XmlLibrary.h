// Small static helpers over pugixml: create, load and save documents and elements (files are always
// replaced atomically), and add, copy, change or remove a named child element. Load and save failures,
// and a missing child, throw XmlLibraryError with the reason.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tamago {

class XmlLibraryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class XmlLibrary {
  public:
    // A document of the declaration (version, encoding, standalone "true"), a comment and a copy of
    // `_element` as its root, saved to `_path`. Answers the document.
    static std::unique_ptr<pugi::xml_document> CreateXDocument(const std::filesystem::path& _path,
                                                               std::string_view _comment,
                                                               const pugi::xml_node& _element,
                                                               std::string_view _version = "1.0",
                                                               std::string_view _encode = "utf-8");
    static void SaveXDocument(const pugi::xml_document& _xml, const std::filesystem::path& _path);
    static std::unique_ptr<pugi::xml_document> LoadXDocument(const std::filesystem::path& _path);
    // The file's root element alone, held by the document returned (its only child).
    static std::unique_ptr<pugi::xml_document> LoadXElement(const std::filesystem::path& _path);
    static void SaveXElement(const pugi::xml_node& _xelm, const std::filesystem::path& _path);

    // Appends a deep copy of `_emp` as the last child of `_xelm`; answers the copy.
    static pugi::xml_node AddXElement(pugi::xml_node _xelm, const pugi::xml_node& _emp);
    // A deep copy of the first child element named `_key`, held by the document returned.
    static std::unique_ptr<pugi::xml_document> CloneXElement(const pugi::xml_node& _xelm,
                                                             std::string_view _key);
    // Sets (or adds) attribute `_attribute` on the first child element named `_key`.
    static void SetValueXElement(pugi::xml_node _xelm, std::string_view _key, std::string_view _attribute,
                                 std::string_view _value);
    static void RemoveXElement(pugi::xml_node _xelm, std::string_view _key);
};

}  // namespace tamago
