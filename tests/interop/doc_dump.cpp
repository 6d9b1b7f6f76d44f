// doc_dump FILE...: prints an Automerge file as the JSON value that the
// oracle's dump.mjs prints by default (heads, actors, typed tree). With
// several files, prints one object keyed by file name (an unreadable file
// gives {"error": text}).
#include "automerge/document.hpp"
#include "typed_dump.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

nlohmann::json dump_file(const char* path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ok = false;
        return {{"error", std::string("cannot read ") + path}};
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto doc = automerge::Document::load(bytes);
    if (!doc) {
        ok = false;
        return {{"error", doc.error().message}};
    }
    ok = true;
    return automerge::test::typed_dump(*doc);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: doc_dump FILE...\n";
        return 2;
    }
    if (argc == 2) {
        bool ok = false;
        const auto out = dump_file(argv[1], ok);
        std::cout << out.dump(1) << '\n';
        return ok ? 0 : 1;
    }
    nlohmann::json all = nlohmann::json::object();
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        all[argv[i]] = dump_file(argv[i], ok);
    }
    std::cout << all.dump() << '\n';
    return 0;
}
