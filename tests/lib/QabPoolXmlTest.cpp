// The pools' reuse and emptying, and XML documents through files: round trip and named-child edits.
#include <gtest/gtest.h>

#include "engine/Files.h"
#include "lib/core/QabPools.h"
#include "lib/core/XmlLibrary.h"
#include "tests/common/TempDir.h"

namespace tamago {
namespace {

// The counts live in the instance itself, so they survive a trip through the pool and show how
// often the callbacks ran on this very object.
struct Thing {
    int gets = 0, releases = 0;
};

TEST(QabPools, ReleasedInstancesAreHandedOutAgain) {
    QabObjectPool<Thing> pool([](Thing& t) { ++t.gets; }, [](Thing& t) { ++t.releases; });
    auto a = pool.Get();
    // The raw address is taken before the move empties `a`; the pool then owns the instance, so
    // the address can still be compared.
    Thing* first = a.get();
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(pool.countInactive(), 0);
    pool.Release(std::move(a));
    EXPECT_EQ(pool.countActive(), 0);
    EXPECT_EQ(pool.countInactive(), 1);
    auto again = pool.Get();
    EXPECT_EQ(again.get(), first) << "the same instance, not a new one";
    EXPECT_EQ(pool.countAll(), 1);
    // Each Get ran the first callback, the creating one included, which makes 2; the single
    // Release ran the second one once.
    EXPECT_EQ(again->gets, 2);
    EXPECT_EQ(again->releases, 1);
    // `again` is still held, so the pool has nothing idle and must create: the total goes from 1
    // to 2.
    auto second = pool.Get();
    EXPECT_EQ(pool.countAll(), 2);
    // A null release is ignored: both instances are still out, so the inactive count must stay 0.
    pool.Release(nullptr);
    EXPECT_EQ(pool.countInactive(), 0) << "nothing given back";
}

TEST(QabPools, ListsComeBackEmptyAndAreSharedWithTheEngineOutline) {
    auto list = QabListPool<int>::Get();
    list->assign({1, 2, 3});
    // The address of the elements, not of the list, is kept: finding it again below shows that
    // emptying the list left its allocation alone.
    int* storage = list->data();
    QabListPool<int>::Release(std::move(list));
    // This must be the next get of an int list after the release, or another caller could receive
    // the list whose storage is checked.
    auto next = ListPool<int>::get();  // the same pool under the engine's name
    EXPECT_TRUE(next->empty());
    EXPECT_GE(next->capacity(), 3u) << "the storage is kept for reuse";
    EXPECT_EQ(next->data(), storage);
    ListPool<int>::release(std::move(next));
}

TEST(XmlLibrary, DocumentsRoundTripThroughFilesWithDeclarationAndComment) {
    test::TempDir dir;
    pugi::xml_document src;
    pugi::xml_node root = src.append_child("save");
    root.append_child("slot").append_attribute("id") = "1";
    const auto path = dir.path() / "doc.xml";
    XmlLibrary::CreateXDocument(path, " written by the tests ", root, "1.0", "utf-8");

    const auto doc = XmlLibrary::LoadXDocument(path);
    // pugixml drops declarations and comments with its default parse flags, so finding them here
    // shows that the loader asks for them.
    const pugi::xml_node decl = doc->first_child();
    EXPECT_EQ(decl.type(), pugi::node_declaration);
    EXPECT_STREQ(decl.attribute("standalone").value(), "true");
    EXPECT_STREQ(decl.attribute("encoding").value(), "utf-8");
    EXPECT_STREQ(decl.next_sibling().value(), " written by the tests ");
    // document_element() steps over the declaration and the comment, where first_child() would
    // give the declaration.
    EXPECT_STREQ(doc->document_element().child("slot").attribute("id").value(), "1");

    const auto element = XmlLibrary::LoadXElement(path);
    EXPECT_STREQ(element->first_child().name(), "save");
    EXPECT_FALSE(element->first_child().next_sibling()) << "the element alone";

    // The loaded element is itself inside a document, hence first_child(); reading the slot back
    // shows that the children are saved too.
    XmlLibrary::SaveXElement(element->first_child(), dir.path() / "element.xml");
    EXPECT_STREQ(XmlLibrary::LoadXElement(dir.path() / "element.xml")
                     ->first_child()
                     .child("slot")
                     .attribute("id")
                     .value(),
                 "1");
}

TEST(XmlLibrary, NamedChildrenAreAddedCopiedChangedAndRemoved) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<root><item v='a'/><item v='b'/><other/></root>"));
    pugi::xml_node root = doc.document_element();

    XmlLibrary::SetValueXElement(root, "item", "v", "changed");
    // The first item has no such attribute yet, so it is created, while the call above overwrote
    // an existing one.
    XmlLibrary::SetValueXElement(root, "item", "extra", "new");
    EXPECT_STREQ(root.child("item").attribute("v").value(), "changed");
    EXPECT_STREQ(root.child("item").attribute("extra").value(), "new");
    EXPECT_STREQ(root.child("item").next_sibling("item").attribute("v").value(), "b")
        << "only the first changes";

    // The copy is held by a document of its own, so its first child is the item. Changing the
    // original afterwards must leave the copy at "changed".
    const auto copy = XmlLibrary::CloneXElement(root, "item");
    XmlLibrary::SetValueXElement(root, "item", "v", "again");
    EXPECT_STREQ(copy->first_child().attribute("v").value(), "changed") << "a deep copy";

    // The returned handle is the node inside `root`, not the one in `copy`; the values of v now
    // run again, b, (other), changed.
    const pugi::xml_node added = XmlLibrary::AddXElement(root, copy->first_child());
    EXPECT_EQ(added, root.last_child());

    // Two more children named item remain, b and the added copy; only the first match goes, which
    // leaves b in front.
    XmlLibrary::RemoveXElement(root, "item");
    EXPECT_STREQ(root.first_child().attribute("v").value(), "b");

    EXPECT_THROW(XmlLibrary::RemoveXElement(root, "missing"), XmlLibraryError);
    EXPECT_THROW(XmlLibrary::CloneXElement(root, "missing"), XmlLibraryError);
    EXPECT_THROW(XmlLibrary::SetValueXElement(root, "missing", "a", "b"), XmlLibraryError);
}

TEST(XmlLibrary, LoadAndSaveFailuresArePassedOn) {
    test::TempDir dir;
    EXPECT_THROW(XmlLibrary::LoadXDocument(dir.path() / "none.xml"), XmlLibraryError);
    // The closing tag of a arrives while b is open, so the file can be read but not parsed.
    ASSERT_TRUE(writeFileAtomically(dir.path() / "bad.xml", std::string("<a><b></a>")));
    // A plain try is used because the message is examined too: it has to name the file.
    try {
        XmlLibrary::LoadXDocument(dir.path() / "bad.xml");
        ADD_FAILURE() << "a malformed document loaded";
    } catch (const XmlLibraryError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.xml"), std::string::npos) << e.what();
    }
    pugi::xml_document doc;
    doc.append_child("x");
    // The parent folders do not exist and saving does not create them, so the write fails.
    EXPECT_THROW(XmlLibrary::SaveXDocument(doc, dir.path() / "no" / "such" / "folder" / "x.xml"),
                 XmlLibraryError);
}

}  // namespace
}  // namespace tamago
