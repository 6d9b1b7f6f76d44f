#pragma once
// The state of the application's import and export jobs: the running job's
// receiver, generation and origin, a result staged for its operation, a
// cancelled job whose result is to be dropped, and the worker thread.

#include "app/interchange_records.hpp"
#include "interchange/interchange_job.hpp"
#include "threads/joining_thread.hpp"

#include <cstdint>
#include <optional>

namespace zellix {

struct InterchangeJobs {
    std::optional<InterchangeReceiver> receiver;
    // The last generation handed to a job; each job takes the next.
    std::uint64_t generation = 0;
    std::optional<std::uint64_t> running;
    InterchangeOrigin running_origin;
    std::optional<std::uint64_t> cancelled;
    StagedInterchangeResult staged;
    // The import or export worker, joined before the next starts and when
    // the jobs go (declared last, so joined first: the receiver and staged
    // result outlive it).
    platform_threads::JoiningThread thread;
};

} // namespace zellix
