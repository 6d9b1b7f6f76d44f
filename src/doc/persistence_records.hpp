#pragma once
// The records of the workbook's persistence: the one job in flight, as the
// application keeps it, and the one reply a load or save worker sends back.

#include "automerge/document.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zellix {

// A document's heads: the hashes of its latest changes, sorted.
using Heads = std::vector<automerge::ChangeHash>;

enum class PersistenceJobKind { none, load, save };

// The persistence job in flight. A save job carries the heads it writes;
// the other kinds carry none.
struct PersistenceJob {
    std::uint64_t generation = 0;
    PersistenceJobKind kind = PersistenceJobKind::none;
    Heads save_heads;

    static PersistenceJob none() { return {}; }
    static PersistenceJob load(std::uint64_t generation) { return {generation, PersistenceJobKind::load, {}}; }
    static PersistenceJob save(std::uint64_t generation, Heads heads)
    {
        return {generation, PersistenceJobKind::save, std::move(heads)};
    }
};

// ------------------------------------------------------------------ load

struct WorkbookLoaded {
    automerge::Document document;
    Heads heads;
};

// The workbook file does not exist.
struct NoSavedWorkbook {};

struct WorkbookLoadFailed {
    std::string text;
    // The file exists, could not be read or decoded, and could not be moved
    // aside either: a save would replace it, so none may run. When the file
    // was moved aside (the usual case) this is false and `text` names the
    // file it was kept as.
    bool unreadable_workbook_in_place = false;
};

using WorkbookLoadOutcome = std::variant<WorkbookLoaded, NoSavedWorkbook, WorkbookLoadFailed>;

struct WorkbookLoadReply {
    std::uint64_t generation = 0;
    WorkbookLoadOutcome outcome;
};

// ------------------------------------------------------------------ save

struct WorkbookSaved {};

struct WorkbookSaveFailed {
    std::string text;
};

using WorkbookSaveOutcome = std::variant<WorkbookSaved, WorkbookSaveFailed>;

struct WorkbookSaveReply {
    Heads heads; // the heads that were written, or were to be
    std::uint64_t generation = 0;
    WorkbookSaveOutcome outcome;
};

// What a persistence worker sends, once.
using PersistenceResult = std::variant<WorkbookLoadReply, WorkbookSaveReply>;

} // namespace zellix
