#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "atomic_file/status.hpp"

// Files are never written in place: the bytes go to a temporary file in the
// destination's folder, created exclusively, written fully and flushed to
// disk; a rename puts it onto the destination and the folder is synced so
// the rename itself survives a crash. The temporary file is removed on any
// failure before the rename.
namespace atomic_file {

using Bytes = std::span<const std::uint8_t>;

// Writes `bytes` to `path` atomically, creating the destination's missing
// parent folders first. A path without a folder part is written in the
// current folder.
Status write_creating_parent(const std::filesystem::path& path, Bytes bytes);
Status write_creating_parent(const std::filesystem::path& path, std::string_view text);

// Flushes a folder's entries to disk. File systems that cannot sync a
// folder count as success.
Status sync_directory(const std::filesystem::path& folder);

// The steps on their own, for callers that choose their temporary names.

// Creates `folder` and its missing ancestors (mode 0777 before the umask).
Status create_folders(const std::filesystem::path& folder);

// Creates an empty file that must not exist yet (mode 0666 before the
// umask) and closes it. A file already there fails with
// std::errc::file_exists in the error's code.
Status create_exclusive(const std::filesystem::path& path);

// Creates a file that must not exist yet (mode 0666 before the umask),
// writes all of `bytes`, flushes data and metadata to disk and closes it.
// Once the file exists, any failure removes it again.
Status write_exclusive(const std::filesystem::path& path, Bytes bytes);
Status write_exclusive(const std::filesystem::path& path, std::string_view text);

// Opens an existing file for writing, without creating it, and flushes its
// data and metadata to disk.
Status sync_file(const std::filesystem::path& path);

// Renames `from` onto `to`, replacing a file already at `to` atomically.
Status rename_onto(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file, ignoring every error.
void remove_quietly(const std::filesystem::path& path) noexcept;

} // namespace atomic_file
