#pragma once
// The bodies of the two persistence workers. Each runs on a thread of its
// own, owns everything it is given, answers exactly once over its channel
// (the send's result is ignored: the receiver may be gone) and lets no
// exception out; a worker that dies anyway is seen by the receiver as a
// disconnected channel.

#include "automerge/document.hpp"
#include "doc/persistence_records.hpp"
#include "threads/channel.hpp"

#include <cstdint>
#include <filesystem>

namespace zellix {

using PersistenceSender = platform_threads::Sender<PersistenceResult>;
using PersistenceReceiver = platform_threads::Receiver<PersistenceResult>;

// Thread "zellix-persistence-load": reads and decodes the workbook file.
// A missing file is no saved workbook. The file is opened once without
// blocking and read only when that descriptor is a regular file of bounded
// size. A file that cannot be read or decoded (a FIFO, a device, an empty
// or an oversized file among them) is moved aside first
// (unreadable_workbook.hpp) and the failure says where it went:
//   "could not read saved workbook: {reason}; the file was kept as {name}"
//   "could not decode saved workbook: {store text}; the file was kept as {name}"
void run_workbook_load(PersistenceSender reply, std::filesystem::path path, std::uint64_t generation) noexcept;

// Thread "zellix-persistence-save": writes the document's binary save to a
// temporary file beside the workbook file and renames it onto it. A failure
// leaves the old workbook file as it was and removes the temporary file,
// except when only the final folder sync fails. Before it writes, it removes
// the temporary files that killed saves left in the folder
// (stale_temporaries.hpp).
void run_workbook_save(PersistenceSender reply, automerge::Document document, Heads heads,
                       std::filesystem::path path, std::uint64_t generation) noexcept;

} // namespace zellix
