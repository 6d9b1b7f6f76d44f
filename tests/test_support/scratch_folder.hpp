#pragma once

#include <filesystem>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the handle goes. Its path is empty when it could
// not be made.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace test_support
