#pragma once
// Goldens: files under tests/ that hold what a test's output must be. Run a
// test with ZELLIX_UPDATE_GOLDENS=1 to write its goldens from the current
// output instead (and review the change before committing it).

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// Whether ZELLIX_UPDATE_GOLDENS is set.
bool updating_goldens();

// When updating, writes `bytes` to `golden` (making its folder).
void update_golden(const std::filesystem::path& golden, std::string_view bytes);

// Updates the golden when asked, then expects `actual` to be exactly the
// golden's content.
void expect_golden(const std::filesystem::path& golden, const std::string& actual);

} // namespace test_support
