#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace automerge::test {

// Sample files written by the npm package (samples/regen.sh), each beside the
// JSON dump the package printed of it.
inline std::filesystem::path samples_dir()
{
    return std::filesystem::path(ZELLIX_SOURCE_DIR) / "tests" / "platform" / "automerge" / "samples";
}

// A fixture that cannot be read fails the test that asked for it and reads as
// empty, so the test goes on to fail on its own checks rather than crash.
inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing test fixture " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The package's JSON dump of a sample; null when it is missing or unreadable.
inline nlohmann::json sample_json(const std::string& name)
{
    const auto path = samples_dir() / (name + ".json");
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "missing test fixture " << path;
        return nullptr;
    }
    auto parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        ADD_FAILURE() << "unreadable test fixture " << path;
        return nullptr;
    }
    return parsed;
}

inline std::vector<std::uint8_t> hex_bytes(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

} // namespace automerge::test
