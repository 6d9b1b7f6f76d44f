#pragma once
// Where the workbook lives on disk and how its files are named.
//
//   {data folder}/varo/zellix/workbook.automerge
//       the store's binary save of the whole document, nothing else
//   {same folder}/.workbook.automerge-{process id}-{generation}.tmp
//       a save in progress; renamed onto the workbook when complete, and
//       removed by a later save when its process was killed
//   {same folder}/workbook.automerge.unreadable-{UTC time}[-{n}]
//       a workbook file that could not be read or decoded, moved aside by
//       the load worker so that no save ever replaces it

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

inline constexpr const char* workbook_file_name = "workbook.automerge";

// $XDG_DATA_HOME when set and not empty, else the desktop's per-user data
// folder ($HOME/.local/share, or the account's home folder's), joined with
// "varo/zellix/workbook.automerge". Absent when there is no data folder.
std::optional<std::filesystem::path> workbook_store_path();

// The path's last component when it has one that is valid UTF-8 ("a.csv"
// for "/tmp/a.csv"), else the whole path with invalid UTF-8 replaced.
std::string path_display_name(const std::filesystem::path& path);

// ".workbook.automerge-{process_id}-{generation}.tmp"
std::string workbook_temporary_name(std::uint32_t process_id, std::uint64_t generation);

// Whose save a temporary file name belongs to.
struct WorkbookTemporary {
    std::uint32_t process_id = 0;
    std::uint64_t generation = 0;
};

// The process id and generation of a name that workbook_temporary_name
// gives, exactly (decimal numbers without sign or leading zeros); none for
// any other name.
std::optional<WorkbookTemporary> parse_workbook_temporary_name(std::string_view name);

} // namespace zellix
