/*
 * Runs one import or export job and reports its outcome as a result message. run_interchange_job
 * copies the job's direction, format, generation and path into the result. It lets job_outcome do
 * the work and turns any exception into an error text. An exported temporary file is owned by an
 * ExportedFile, which removes it when destroyed or assigned over.
 */
#include "interchange/interchange_job.hpp"

#include "actions/fresh_uuid.hpp"
#include "atomic_file/atomic_file.hpp"

#include <exception>
#include <new>
#include <utility>

namespace zellix {

ExportedFile& ExportedFile::operator=(ExportedFile&& other) noexcept
{
    if (this != &other) {
        // The file held before the assignment is removed first. `other` is left with an empty
        // path, so its destructor removes nothing.
        if (!temporary_.empty()) {
            atomic_file::remove_quietly(temporary_);
        }
        temporary_ = std::exchange(other.temporary_, {});
    }
    return *this;
}

ExportedFile::~ExportedFile()
{
    if (!temporary_.empty()) {
        atomic_file::remove_quietly(temporary_);
    }
}

namespace {

Expected<InterchangePayload, std::string> job_outcome(const InterchangeJob& job)
{
    if (job.direction == InterchangeDirection::Export) {
        // A job without its own identifier source uses fresh_uuid.
        const UuidSource uuids = job.uuids ? job.uuids : UuidSource(fresh_uuid);
        auto exported = export_workbook(job.path, job.snapshot, job.format, job.generation, uuids);
        if (!exported) {
            return unexpected(std::move(exported.error()));
        }
        return InterchangePayload(ExportedFile(std::move(*exported)));
    }
    // Imports are called with no limits from the job.
    auto imported = import_workbook(job.path, job.format);
    if (!imported) {
        return unexpected(std::move(imported.error()));
    }
    return InterchangePayload(ImportedTables{std::move(*imported)});
}

} // namespace

void run_interchange_job(InterchangeJob job) noexcept
{
    try {
        InterchangeResult result;
        result.direction = job.direction;
        result.format = job.format;
        result.generation = job.generation;
        result.path = job.path;
        try {
            result.outcome = job_outcome(job);
        } catch (const std::bad_alloc&) {
            result.outcome = unexpected(std::string("out of memory"));
        } catch (const std::exception& error) {
            result.outcome = unexpected(std::string(error.what()));
        }
        // When nobody waits any more the result is dropped, and an export's
        // file with it.
        (void)job.reply.send(std::move(result));
    } catch (...) {
        // Nothing was sent: dropping the sending end tells the receiver.
    }
}

} // namespace zellix
