/*
 * Compares test output with golden files. Update mode turns on whenever the variable exists, even
 * if its value is empty. expect_golden writes first and then reads the file back, so in update
 * mode the comparison checks what was just written.
 */
#include "test_support/golden.hpp"

#include "test_support/processes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace test_support {

bool updating_goldens() { return std::getenv("ZELLIX_UPDATE_GOLDENS") != nullptr; }

void update_golden(const std::filesystem::path& golden, std::string_view bytes)
{
    if (!updating_goldens()) {
        return;
    }
    // Folder creation errors are ignored; a failed write then shows up as a mismatch when the
    // golden is read back.
    std::error_code ignored;
    std::filesystem::create_directories(golden.parent_path(), ignored);
    std::ofstream(golden, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void expect_golden(const std::filesystem::path& golden, const std::string& actual)
{
    update_golden(golden, actual);
    EXPECT_EQ(actual, read_text(golden)) << "golden " << golden.string();
}

} // namespace test_support
