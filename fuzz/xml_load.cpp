// Fuzzes XmlLibrary's load: any bytes either load or fail with a reason; a loaded document survives the
// named-child edits, saves atomically and loads back with the same root.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "lib/core/XmlLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder for the run, removed when it ends; nothing in it is flushed to disk.
    static const struct Folder {
        Folder() {
            tamago::setFlushToDisk(false);
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tamago-fuzz-xml-" + std::to_string(::getpid()));
    } folder;
    const std::filesystem::path& dir = folder.path;
    const auto in = dir / "in.xml", out = dir / "out.xml";
    if (!tamago::writeFileAtomically(in, std::span<const uint8_t>(data, size))) std::abort();
    std::unique_ptr<pugi::xml_document> doc;
    try {
        doc = tamago::XmlLibrary::LoadXDocument(in);
    } catch (const tamago::XmlLibraryError& e) {
        if (std::string(e.what()).empty()) std::abort();
        return 0;
    }
    pugi::xml_node root = doc->document_element();
    if (!root) return 0;
    if (const pugi::xml_node first = root.first_child(); first && first.type() == pugi::node_element) {
        const std::string key = first.name();
        try {
            const auto copy = tamago::XmlLibrary::CloneXElement(root, key);
            tamago::XmlLibrary::SetValueXElement(root, key, "fuzzed", "1");
            tamago::XmlLibrary::AddXElement(root, copy->first_child());
            tamago::XmlLibrary::RemoveXElement(root, key);
        } catch (const tamago::XmlLibraryError&) {
            // a first child whose name is empty cannot be looked up by name
        }
    }
    const std::string rootName = root.name();
    tamago::XmlLibrary::SaveXDocument(*doc, out);
    const auto again = tamago::XmlLibrary::LoadXDocument(out);
    if (rootName != again->document_element().name()) std::abort();
    return 0;
}
