// automerge_memory_probe FILE [MAX_INFLATED_BYTES]: loads FILE as the
// program would and says how it went: "refused <code>: <message>" (exit 0)
// or "loaded" (exit 1). The memory limit test runs it under an address-space
// limit; it is built without sanitizers, which reserve far more address
// space than any such limit.
#include "automerge/document.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: automerge_memory_probe FILE [MAX_INFLATED_BYTES]\n", stderr);
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    automerge::LoadOptions options;
    if (argc > 2) {
        const std::string_view text(argv[2]);
        std::from_chars(text.data(), text.data() + text.size(), options.max_inflated_bytes);
    }
    auto doc = automerge::Document::load(bytes, options);
    if (doc) {
        std::puts("loaded");
        return 1;
    }
    std::printf("refused %d: %s\n", static_cast<int>(doc.error().code), doc.error().message.c_str());
    return 0;
}
