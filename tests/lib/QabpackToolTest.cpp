// The qabpack command line: packs it writes from files and list files load into the system object.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/lib/GSystemFixture.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;

class QabpackToolTest : public test::GSystemTest {
  protected:
    // Paths are joined into the command unquoted, so they must hold no spaces or shell characters.
    // Tool output is thrown away and only the exit status counts, with -1 for a shell that did not
    // exit normally.
    int run(const std::string& args) {
        const std::string command = std::string(TAMAGO_BINARY_DIR) + "/qabpack " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function returning a string.
    std::string input(const std::string& name, const Bytes& bytes) {
        const auto path = root_ / name;
        EXPECT_TRUE(writeFileAtomically(path, bytes));
        return path.string();
    }
};

TEST_F(QabpackToolTest, NamedPackFromFilesAndAListFile) {
    const auto a = input("a.bin", {1, 2});
    const auto b = input("b.bin", {3});
    const auto list = (root_ / "list.txt").string();
    // The list holds a # line and an empty line, which must add no entries, then one name=path
    // entry.
    ASSERT_TRUE(writeFileAtomically(root_ / "list.txt", "# faces\n\nsmile=" + b + "\n"));
    // The pack is written into the resources' bin directory, where the loader finds it by its bare
    // name.
    const auto out = (resources() / "bin" / "faces.bin").string();
    ASSERT_EQ(run("named " + out + " " + a + " @" + list), 0);
    ASSERT_EQ(gs().loadResourceData2(0, "faces.bin"), 1) << gs().lastError();
    // Entries keep the order of the arguments: a.bin, named after its file, is 0, and the list's
    // smile comes next as 1.
    EXPECT_EQ(gs().getResouceDataNumber(0, "a.bin"), 0);
    EXPECT_EQ(gs().getResouceDataNumber(0, "smile"), 1);
    EXPECT_EQ(gs().getResourceDataBuffer(0, 0), (Bytes{1, 2}));
    EXPECT_EQ(gs().getResourceDataBuffer(0, 1), (Bytes{3}));
}

TEST_F(QabpackToolTest, NumberedPackKeepsTheOrderGiven) {
    const auto a = input("a.bin", {1, 2});
    const auto b = input("b.bin", {3});
    const auto out = (resources() / "bin" / "n.bin").string();
    // b goes before a, so a tool that sorted its inputs by name would fail the two buffer checks.
    ASSERT_EQ(run("numbered " + out + " " + b + " " + a), 0);
    ASSERT_EQ(gs().loadResourceData(1, "n.bin"), 1) << gs().lastError();
    EXPECT_EQ(gs().getResourceDataBuffer(1, 0), (Bytes{3}));
    EXPECT_EQ(gs().getResourceDataBuffer(1, 1), (Bytes{1, 2}));
}

TEST_F(QabpackToolTest, BadUseAndMissingInputsFailWithoutWriting) {
    const auto out = (root_ / "out.bin").string();
    struct Case {
        std::string args;
        int status;
    };
    // Status 2 means the command line itself was wrong, 1 that an input could not be read. The
    // cases share one output path, so a file left by an early case would fail the later ones as
    // well.
    const Case cases[] = {
        {"", 2},
        {"zipped " + out + " x", 2},
        {"named " + out + " " + (root_ / "missing.bin").string(), 1},
        {"named " + out + " @" + (root_ / "missing.txt").string(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace tamago
