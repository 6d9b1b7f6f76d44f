#pragma once
// The builders of the actions that the program's own commands dispatch, so
// that every caller gets the same field order, the same fresh identities and
// the same format texts. None trims, checks or refuses anything: checking
// is validation's work when the action is applied.

#include "actions/action_records.hpp"
#include "actions/zellix_action.hpp"
#include "cell_text/number_format.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

// One edited cell as the commit, the fill and the paste hand it over. A
// format of the none kind counts as no format.
struct CellEdit {
    std::string raw;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    std::optional<NumberFormat> format;

    bool operator==(const CellEdit&) const = default;
};

// One cell whose number format is to be set.
struct FormatTarget {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    NumberFormat format;

    bool operator==(const FormatTarget&) const = default;
};

// {col, row, raw, the format's stored text or none}.
CellWrite cell_to_cell_write(CellEdit edit);
// {col, row, the format's stored text}; general gives "general".
FormatWrite format_write_from_target(const FormatTarget& target);

ZellixAction make_set_cell_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t col, std::uint32_t row,
                                  std::string raw, std::optional<NumberFormat> format);
ZellixAction make_set_cells_action(std::uint64_t sheet, std::string sheet_id, std::vector<CellEdit> edits);
ZellixAction make_set_formats_action(std::uint64_t sheet, std::string sheet_id,
                                     const std::vector<FormatTarget>& targets);

// A chart with a fresh `chart_id`: "line" when `line` is set, else
// "column"; the corners are kept as given.
ZellixAction make_put_chart_action(std::uint64_t sheet, std::string sheet_id, std::string title, bool line,
                                   std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1);
// A comment thread with a fresh `comment_id`.
ZellixAction make_put_comment_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t c0, std::uint32_t r0,
                                     std::uint32_t c1, std::uint32_t r1, std::string author, std::string body);
// A reply with a fresh `reply_id`.
ZellixAction make_reply_comment_action(std::uint64_t sheet, std::string sheet_id, std::string comment_id,
                                       std::string author, std::string body);
ZellixAction make_edit_comment_action(std::uint64_t sheet, std::string sheet_id, std::string comment_id,
                                      std::string body);

ZellixAction make_rename_sheet_action(std::uint64_t idx, std::string sheet_id, std::string name);
// The copy gets a fresh `new_sheet_id`.
ZellixAction make_duplicate_sheet_action(std::uint64_t idx, std::string sheet_id);
// The new sheet gets a fresh `new_sheet_id`.
ZellixAction make_add_sheet_action(std::string name);
ZellixAction make_insert_sheet_action(std::uint64_t at, std::optional<std::string> before_sheet_id,
                                      std::optional<std::string> after_sheet_id, std::string name);

// The sheets of an import, in the order of their tables.
ZellixAction make_import_action(std::vector<ImportedSheet> sheets);

} // namespace zellix
