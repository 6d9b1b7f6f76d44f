/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, leaves the path
 * empty if that fails, and deletes the folder and its contents on destruction.
 */
#include "test_support/scratch_folder.hpp"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace test_support {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zellix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!path_.empty()) {
        std::error_code ignored;
        // Failures are reported into a discarded error code instead of as exceptions.
        std::filesystem::remove_all(path_, ignored);
    }
}

} // namespace test_support
