#pragma once
// Charts of a sheet: "charts" / chart id maps holding "title" (text), "kind"
// ("column" or "line") and the source range "c0", "r0", "c1", "r1"
// (integers, 0-based, inclusive, corners as given).

#include "automerge/document.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

enum class ChartKind : std::uint8_t {
    Column = 0,
    Line = 1,
};

// "column" or "line", compared exactly.
std::optional<ChartKind> chart_kind_from_name(std::string_view name) noexcept;
std::string_view chart_kind_name(ChartKind kind) noexcept;

struct Chart {
    std::string id;
    std::string title;
    ChartKind kind = ChartKind::Column;
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;

    friend bool operator==(const Chart&, const Chart&) = default;
};

// The charts of every "charts" map of the sheet, sorted by id (byte order,
// stable: an id held by two concurrent maps is listed twice). Entries
// without a text title, a known kind or four corners in 0 to 4294967295
// are skipped. Creates "wb" and "sheets" only.
std::vector<Chart> doc_read_charts(automerge::Transaction& tx, std::uint64_t index);
std::vector<Chart> read_sheet_charts(const automerge::Document& doc, const automerge::ObjId& sheet);

// Writes a chart. Where maps already hold the id, each of them is
// overwritten, so that an edit reaches the chart wherever a peer put it;
// a new chart goes into the first "charts" map (created when missing).
// Both writers return the store's error when it refuses a write.
automerge::Status doc_put_chart(automerge::Transaction& tx, std::uint64_t index, const Chart& chart);

// Removes the id from every "charts" map.
automerge::Status doc_delete_chart(automerge::Transaction& tx, std::uint64_t index, std::string_view chart_id);

} // namespace zellix
