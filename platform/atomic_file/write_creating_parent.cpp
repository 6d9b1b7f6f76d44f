#include "atomic_file/atomic_file.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>

namespace atomic_file {
namespace {

// Tries before giving up on finding a free temporary name. Names already
// taken are leftovers of crashed runs that had the same process id.
constexpr int max_name_attempts = 16;

// Keeps the temporary name within the usual 255-byte file-name limit for
// destinations whose own names are already long.
constexpr std::size_t max_embedded_name = 200;

std::filesystem::path temporary_name(const std::filesystem::path& destination)
{
    static std::atomic<std::uint64_t> next_serial{0};
    std::string name = ".";
    name += destination.filename().string().substr(0, max_embedded_name);
    name += ".tmp-";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(next_serial.fetch_add(1, std::memory_order_relaxed));
    return name;
}

} // namespace

Status write_creating_parent(const std::filesystem::path& path, Bytes bytes)
{
    if (!path.has_filename()) {
        return Error{std::make_error_code(std::errc::is_a_directory),
                     "could not write " + path.string() + ": the path names no file"};
    }
    const std::filesystem::path folder = path.parent_path();
    if (Status created = create_folders(folder); !created.ok()) {
        return created;
    }

    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        const std::filesystem::path temporary = folder / temporary_name(path);
        Status written = write_exclusive(temporary, bytes);
        if (!written.ok()) {
            if (written.error().code == std::errc::file_exists) {
                continue;
            }
            return written;
        }
        if (Status renamed = rename_onto(temporary, path); !renamed.ok()) {
            remove_quietly(temporary);
            return renamed;
        }
        return sync_directory(folder);
    }
    return Error{std::make_error_code(std::errc::file_exists),
                 "could not reserve a temporary file beside " + path.string()};
}

Status write_creating_parent(const std::filesystem::path& path, std::string_view text)
{
    return write_creating_parent(path, Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace atomic_file
