#include "atomic_file/atomic_file.hpp"
#include "doc/persistence_workers.hpp"
#include "doc/stale_temporaries.hpp"
#include "doc/workbook_file.hpp"

#include <unistd.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace zellix {
namespace {

WorkbookSaveFailed failed(const atomic_file::Status& status)
{
    return {status.error().code.message()};
}

// Removes the written temporary file when the save ends before its rename,
// whichever way it ends.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) noexcept : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!renamed_) {
            atomic_file::remove_quietly(path_);
        }
    }
    void renamed() noexcept { renamed_ = true; }

private:
    std::filesystem::path path_;
    bool renamed_ = false;
};

// The saves of this process that are running. A save counts itself in and
// tidies the folder under the same lock, so a save that starts meanwhile
// has no temporary file there yet; it counts itself out only once its own
// temporary file is gone.
std::mutex counting_saves;
std::atomic<std::uint64_t> running_saves{0};

class RunningSave {
public:
    RunningSave()
    {
        const std::lock_guard lock(counting_saves);
        running_saves.fetch_add(1);
    }
    RunningSave(const RunningSave&) = delete;
    RunningSave& operator=(const RunningSave&) = delete;
    ~RunningSave() { running_saves.fetch_sub(1); }
};

// Removes what saves killed part-way left in the folder: files of processes
// that no longer run, and this process's older ones unless another save of
// ours runs (it may be writing one of them).
void tidy_folder(const std::filesystem::path& folder, std::uint32_t process_id, std::uint64_t generation)
{
    const std::lock_guard lock(counting_saves);
    remove_stale_temporaries(folder.empty() ? std::filesystem::path(".") : folder, process_id, generation,
                             running_saves.load() > 1);
}

WorkbookSaveOutcome save_outcome(const automerge::Document& document, const std::filesystem::path& path,
                                 std::uint64_t generation)
{
    const RunningSave running;
    if (!path.has_filename()) {
        return WorkbookSaveFailed{"workbook path has no parent directory"};
    }
    const std::filesystem::path folder = path.parent_path();
    if (auto created = atomic_file::create_folders(folder); !created) {
        return failed(created);
    }

    const auto process_id = static_cast<std::uint32_t>(::getpid());
    tidy_folder(folder, process_id, generation);
    const std::filesystem::path temporary = folder / workbook_temporary_name(process_id, generation);
    // Left over from a run that crashed with the same process id.
    atomic_file::remove_quietly(temporary);

    const std::vector<std::uint8_t> bytes = document.save();
    // Creates the file exclusively (mode 0666 before the umask), writes it
    // completely, flushes data and metadata and closes it; any failure after
    // the creation removes it again.
    if (auto written = atomic_file::write_exclusive(temporary, bytes); !written) {
        return failed(written);
    }
    TemporaryFile pending(temporary);
    // The only step that touches the workbook file.
    if (auto renamed = atomic_file::rename_onto(temporary, path); !renamed) {
        return failed(renamed);
    }
    pending.renamed();
    if (auto synced = atomic_file::sync_directory(folder.empty() ? std::filesystem::path(".") : folder); !synced) {
        return failed(synced);
    }
    return WorkbookSaved{};
}

} // namespace

void run_workbook_save(PersistenceSender reply, automerge::Document document, Heads heads,
                       std::filesystem::path path, std::uint64_t generation) noexcept
{
    try {
        WorkbookSaveOutcome outcome;
        try {
            outcome = save_outcome(document, path, generation);
        } catch (const std::bad_alloc&) {
            outcome = WorkbookSaveFailed{"out of memory"};
        } catch (const std::exception& error) {
            outcome = WorkbookSaveFailed{error.what()};
        }
        (void)reply.send(WorkbookSaveReply{std::move(heads), generation, std::move(outcome)});
    } catch (...) {
        // Nothing was sent: dropping the sending end tells the receiver.
    }
}

} // namespace zellix
