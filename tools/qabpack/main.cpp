// qabpack: writes a resource pack of the numbered or the named format from a list of files.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "tools/qabpack/src/PackWriter.h"

namespace {

// Gathers files named on the command line or in list files into one sequence of entries, then has
// it written as a numbered or named pack. Reading comes first and stops at the first file that
// fails, so no output is written from an incomplete set. The sequence follows the arguments, with
// a list's files taking the place of the list.
constexpr const char* kUsage =
    "usage: qabpack numbered|named OUTPUT [NAME=]FILE... [@LISTFILE...]\n"
    "  numbered  entries addressed by number, in the order given\n"
    "  named     entries also carry a name: NAME if given, otherwise the file's name\n"
    "  @LISTFILE reads one [NAME=]FILE per line (blank lines and lines starting with # are skipped)\n";

bool addItem(const std::string& item, std::vector<tamago::qabpack::Entry>& entries, std::string& error) {
    // The first "=" divides name from path: "a=b=c" is file "b=c" under the name "a". A path that
    // contains "=" therefore needs a name, or at least a leading "=".
    const auto eq = item.find('=');
    const std::string path = eq == std::string::npos ? item : item.substr(eq + 1);
    std::string name =
        eq == std::string::npos ? std::filesystem::path(path).filename().string() : item.substr(0, eq);
    auto bytes = tamago::readFileBytes(path);
    if (!bytes) {
        error = "cannot read " + path;
        return false;
    }
    entries.push_back({std::move(name), std::move(*bytes)});
    return true;
}

bool addList(const std::string& listPath, std::vector<tamago::qabpack::Entry>& entries, std::string& error) {
    std::ifstream in(listPath);
    if (!in) {
        error = "cannot read list " + listPath;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Lists with CRLF line ends leave a "\r" on each line. It must go before the blank test,
        // or a blank line would be taken for a file called "\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The path is used as written, not joined to the list's folder, and a line starting with
        // "@" is an ordinary item, so lists do not nest.
        if (!addItem(line, entries, error)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || (args[0] != "numbered" && args[0] != "named")) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<tamago::qabpack::Entry> entries;
    std::string error;
    // The format and the output come first, so items start at index 2. With a list holding c and
    // d, "a @list b" gives the entries a, c, d, b.
    for (size_t i = 2; i < args.size(); ++i) {
        const bool ok = args[i].starts_with('@') ? addList(args[i].substr(1), entries, error)
                                                 : addItem(args[i], entries, error);
        if (!ok) {
            std::cerr << "qabpack: " << error << "\n";
            return 1;
        }
    }
    // The writers throw when a limit of the format is exceeded, which happens before the output
    // file is touched.
    try {
        const auto pack = args[0] == "named" ? tamago::qabpack::writeNamed(entries)
                                             : tamago::qabpack::writeNumbered(entries);
        if (!tamago::writeFileAtomically(args[1], pack)) {
            std::cerr << "qabpack: cannot write " << args[1] << "\n";
            return 1;
        }
        std::cout << "qabpack: " << args[1] << ": " << entries.size() << " entries, " << pack.size()
                  << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << "qabpack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
