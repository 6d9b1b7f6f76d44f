/*
 * Scans a folder for save temporaries and removes those whose save can never finish. Each decision
 * uses the process id and generation parsed from the file's name.
 */
#include "doc/stale_temporaries.hpp"

#include "atomic_file/atomic_file.hpp"
#include "doc/workbook_file.hpp"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <limits>
#include <system_error>

namespace zellix {

bool process_may_be_running(std::uint32_t process_id) noexcept
{
    // kill() reads 0 and negative ids as process groups.
    if (process_id == 0 || process_id > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
        return true;
    }
    // Signal 0 only checks whether the process exists. Success, or any failure other than ESRCH,
    // leaves its files alone.
    return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno != ESRCH;
}

void remove_stale_temporaries(const std::filesystem::path& folder, std::uint32_t own_process_id,
                              std::uint64_t own_generation, bool other_saves_running)
{
    std::error_code error;
    // The walk stops at the first error, including a folder that cannot be opened. Files already
    // removed stay removed.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        const auto temporary = parse_workbook_temporary_name(path.filename().native());
        if (!temporary) {
            continue;
        }
        // For this process, an older generation cannot still be written unless another save runs.
        // With own generation 5, generations 3 and 4 go, and 5 and 6 stay.
        const bool stale = temporary->process_id == own_process_id
                               ? !other_saves_running && temporary->generation < own_generation
                               : !process_may_be_running(temporary->process_id);
        if (stale) {
            atomic_file::remove_quietly(path);
        }
    }
}

} // namespace zellix
