#pragma once
// Temporary files that saves killed part-way left beside the workbook file
// (".workbook.automerge-{process id}-{generation}.tmp"): nothing else ever
// removes them, so the next save in the folder does.

#include <cstdint>
#include <filesystem>

namespace zellix {

// False only when no process with this id runs: kill(id, 0) fails with
// ESRCH. A process that runs under another user (EPERM) runs; an id that
// names no single process (0, or past the system's process id type) is
// taken as running, so that its files are left alone.
bool process_may_be_running(std::uint32_t process_id) noexcept;

// Removes from `folder` the temporary files of saves that can never finish:
// names exactly as workbook_temporary_name gives them whose process no
// longer runs, and, when no other save of this process runs, those of this
// process (`own_process_id`) with a generation below `own_generation`.
// Nothing else is touched: not the workbook file, not the file of a process
// that runs, not any other name. Failures are ignored: the folder is only
// tidied.
void remove_stale_temporaries(const std::filesystem::path& folder, std::uint32_t own_process_id,
                              std::uint64_t own_generation, bool other_saves_running);

} // namespace zellix
