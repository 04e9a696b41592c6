// pugixml documents to and from files, and named-child edits.
#include "lib/core/XmlLibrary.h"

#include <sstream>

#include "engine/Files.h"

namespace tamago {

namespace {

// Builds the whole text in memory, so the savers touch the disk only once it is complete.
// xml_node::print writes just what the tree holds, always as UTF-8 here; unlike xml_document::save
// it adds no declaration.
std::string printed(const pugi::xml_node& node, unsigned flags) {
    std::ostringstream out;
    node.print(out, "  ", flags, pugi::encoding_utf8);
    return out.str();
}

void writeText(const std::string& text, const std::filesystem::path& path) {
    if (!writeFileAtomically(path, text)) throw XmlLibraryError("cannot write " + path.string());
}

// pugixml wants a zero-terminated name, which a string_view does not promise, hence the copy.
// Among several children of that name the first is taken, and a null `parent` ends in the same
// error as a missing child.
pugi::xml_node child(const pugi::xml_node& parent, std::string_view key) {
    const std::string k(key);
    const pugi::xml_node c = parent.child(k.c_str());
    if (!c) throw XmlLibraryError("<" + std::string(parent.name()) + "> has no child <" + k + ">");
    return c;
}

}  // namespace

std::unique_ptr<pugi::xml_document> XmlLibrary::CreateXDocument(const std::filesystem::path& _path,
                                                                std::string_view _comment,
                                                                const pugi::xml_node& _element,
                                                                std::string_view _version,
                                                                std::string_view _encode) {
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = std::string(_version).c_str();
    decl.append_attribute("encoding") = std::string(_encode).c_str();
    decl.append_attribute("standalone") = "true";
    doc->append_child(pugi::node_comment).set_value(std::string(_comment).c_str());
    // A null element is left out; the file then has no root element, which LoadXDocument reports
    // as an error.
    if (_element) doc->append_copy(_element);
    SaveXDocument(*doc, _path);
    return doc;
}

void XmlLibrary::SaveXDocument(const pugi::xml_document& _xml, const std::filesystem::path& _path) {
    // The document's own declaration node is written as it is; none is added.
    writeText(printed(_xml, pugi::format_default | pugi::format_no_declaration), _path);
}

std::unique_ptr<pugi::xml_document> XmlLibrary::LoadXDocument(const std::filesystem::path& _path) {
    auto doc = std::make_unique<pugi::xml_document>();
    // parse_default drops declarations and comments, so both are asked for here; otherwise a load
    // followed by a save would lose them.
    const pugi::xml_parse_result r =
        doc->load_file(_path.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
    if (!r)
        throw XmlLibraryError(_path.string() + ": " + r.description() + " at byte " +
                              std::to_string(r.offset));
    return doc;
}

std::unique_ptr<pugi::xml_document> XmlLibrary::LoadXElement(const std::filesystem::path& _path) {
    const auto doc = LoadXDocument(_path);
    const pugi::xml_node root = doc->document_element();
    if (!root) throw XmlLibraryError(_path.string() + ": no root element");
    // Nodes live in the memory of their document. `doc` is destroyed on return, so the root is
    // copied into a document that the caller owns.
    auto out = std::make_unique<pugi::xml_document>();
    out->append_copy(root);
    return out;
}

void XmlLibrary::SaveXElement(const pugi::xml_node& _xelm, const std::filesystem::path& _path) {
    pugi::xml_document doc;
    // A document node cannot be appended as a child, so its first child stands for it. That suits
    // one-child documents such as those from LoadXElement and CloneXElement; with a declaration or
    // comment in front, only that node would be written.
    doc.append_copy(_xelm.type() == pugi::node_document ? _xelm.first_child() : _xelm);
    writeText(printed(doc, pugi::format_default), _path);
}

pugi::xml_node XmlLibrary::AddXElement(pugi::xml_node _xelm, const pugi::xml_node& _emp) {
    return _xelm.append_copy(_emp);
}

std::unique_ptr<pugi::xml_document> XmlLibrary::CloneXElement(const pugi::xml_node& _xelm,
                                                              std::string_view _key) {
    auto out = std::make_unique<pugi::xml_document>();
    out->append_copy(child(_xelm, _key));
    return out;
}

void XmlLibrary::SetValueXElement(pugi::xml_node _xelm, std::string_view _key, std::string_view _attribute,
                                  std::string_view _value) {
    pugi::xml_node c = child(_xelm, _key);
    const std::string name(_attribute);
    pugi::xml_attribute a = c.attribute(name.c_str());
    // Setting a value on a null attribute does nothing, so a missing one is added first.
    if (!a) a = c.append_attribute(name.c_str());
    a.set_value(std::string(_value).c_str());
}

void XmlLibrary::RemoveXElement(pugi::xml_node _xelm, std::string_view _key) {
    // The whole subtree goes, and handles into it must not be used afterwards.
    _xelm.remove_child(child(_xelm, _key));
}

}  // namespace tamago
