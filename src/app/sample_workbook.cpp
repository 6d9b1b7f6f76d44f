/*
 * Builds the sample workbook in two stages. write_sample_workbook writes two sheets' texts,
 * formulas and number formats straight into a transaction through SampleWriter. The writer keeps
 * the first refused write and skips every write after it, so one status check after each sheet is
 * enough. add_sample_annotations then goes through DocumentChanges as actions: two charts, a
 * comment thread, a reply and its resolution on the active sheet. A refresh follows, so the caches
 * hold them.
 */
#include "app/sample_workbook.hpp"

#include "actions/action_builders.hpp"
#include "app/zellix_app.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zellix {

namespace {

// Example: a1('E', 2) gives "E2". The column is one character, so only single-letter columns can
// be formed.
std::string a1(char column, int row) { return std::string(1, column) + std::to_string(row); }

// Collects the first refusal of a run of writes; the writes after it are
// skipped, so that the caller rolls the whole sample back.
class SampleWriter {
public:
    explicit SampleWriter(automerge::Transaction& tx) : tx_(tx) {}

    void cell(std::uint64_t sheet, std::string_view ref, std::string_view raw)
    {
        // Once a write fails, status_ keeps that failure, and this write and every later one is
        // skipped.
        if (status_) {
            status_ = set_cell_by_a1(tx_, sheet, ref, raw);
        }
    }
    void format(std::uint64_t sheet, std::string_view ref, NumberFormatKind kind)
    {
        if (status_) {
            status_ = set_format_by_a1(tx_, sheet, ref, kind);
        }
    }
    void format_param1(std::uint64_t sheet, std::string_view ref, NumberFormatKind kind)
    {
        if (status_) {
            status_ = set_format_by_a1_param1(tx_, sheet, ref, kind);
        }
    }
    // Writes a row of texts from column A (or `first`) on.
    void row(std::uint64_t sheet, int row, std::initializer_list<std::string_view> texts, char first = 'A')
    {
        // The column advances one letter per text. row(s, 1, {"x", "y"}) writes A1 and B1, and the
        // seven headers of row 1 reach G1.
        char column = first;
        for (const std::string_view text : texts) {
            cell(sheet, a1(column, row), text);
            ++column;
        }
    }
    automerge::Status status() const { return status_; }

private:
    automerge::Transaction& tx_;
    automerge::Status status_;
};

void write_budget(SampleWriter& out, std::uint64_t sheet)
{
    out.row(sheet, 1, {"Category", "Jan", "Feb", "Mar", "Q1 Total", "Average", "Updated"});
    out.row(sheet, 2, {"Rent", "1200", "1200", "1200"});
    out.row(sheet, 3, {"Groceries", "420", "460", "510"});
    out.row(sheet, 4, {"Utilities", "180", "165", "200"});
    out.row(sheet, 5, {"Transport", "90", "110", "95"});
    out.row(sheet, 6, {"Entertainment", "150", "200", "175"});
    // Example: row 3 gets E3 =SUM(B3:D3), which is 420+460+510 = 1390, and F3 =AVERAGE(B3:D3),
    // about 463.33.
    for (int row = 2; row <= 6; ++row) {
        const std::string r = std::to_string(row);
        out.cell(sheet, a1('E', row), "=SUM(B" + r + ":D" + r + ")");
        out.cell(sheet, a1('F', row), "=AVERAGE(B" + r + ":D" + r + ")");
    }
    // F7 averages the three month totals of row 7, not the row averages above it. B7 =
    // 1200+420+180+90+150 = 2040.
    out.row(sheet, 7, {"Total", "=SUM(B2:B6)", "=SUM(C2:C6)", "=SUM(D2:D6)", "=SUM(E2:E6)", "=AVERAGE(B7:D7)"});
    out.row(sheet, 9, {"Monthly budget", "2600"});
    // With B7 = 2040 against B9 = 2600, the cell shows "OK", and B11 below gives a headroom of
    // 560.
    out.row(sheet, 10, {"Over budget?", "=IF(B7>B9,\"OVER\",\"OK\")"});
    out.row(sheet, 11, {"Headroom", "=B9-B7"});
    out.row(sheet, 12, {"Tax set-aside", "0.18"});
    out.cell(sheet, "G2", "2024-01-15");

    out.format(sheet, "B12", NumberFormatKind::Percent);
    // Only rows 2 to 6 get currency, so the totals in row 7 keep no format.
    for (int row = 2; row <= 6; ++row) {
        for (const char column : {'B', 'C', 'D', 'E'}) {
            out.format(sheet, a1(column, row), NumberFormatKind::Currency); // USD
        }
        out.format(sheet, a1('F', row), NumberFormatKind::Number);
    }
    out.format(sheet, "B9", NumberFormatKind::Currency);
    out.format(sheet, "B11", NumberFormatKind::Currency);
    out.format(sheet, "G2", NumberFormatKind::Date); // ISO
}

void write_sales(SampleWriter& out, std::uint64_t sheet)
{
    out.row(sheet, 1, {"Region", "Q1", "Q2", "Q3", "Q4", "Year", "Growth"});
    out.row(sheet, 2, {"North", "12000", "13500", "14200", "15800"});
    out.row(sheet, 3, {"South", "9800", "10200", "9900", "11500"});
    out.row(sheet, 4, {"East", "15200", "16100", "17400", "18900"});
    out.row(sheet, 5, {"West", "8400", "9100", "9700", "10800"});
    for (int row = 2; row <= 5; ++row) {
        const std::string r = std::to_string(row);
        out.cell(sheet, a1('F', row), "=SUM(B" + r + ":E" + r + ")");
        // Growth from Q1 to Q4 relative to Q1. Example: North G2 = (15800-12000)/12000, about
        // 0.317, formatted as a percentage below.
        out.cell(sheet, a1('G', row), "=(E" + r + "-B" + r + ")/B" + r);
    }
    // The totals row has no Growth cell, and its sums get no currency format.
    out.row(sheet, 6, {"Total", "=SUM(B2:B5)", "=SUM(C2:C5)", "=SUM(D2:D5)", "=SUM(E2:E5)", "=SUM(F2:F5)"});
    for (int row = 2; row <= 5; ++row) {
        for (const char column : {'B', 'C', 'D', 'E', 'F'}) {
            out.format_param1(sheet, a1(column, row), NumberFormatKind::Currency); // EUR
        }
        out.format(sheet, a1('G', row), NumberFormatKind::Percent);
    }
}

} // namespace

automerge::Status write_sample_workbook(automerge::Transaction& tx)
{
    SampleWriter out(tx);
    // Budget is appended and written in full before Sales is appended, so Budget is the first of
    // the two sheets.
    const automerge::Result<std::uint64_t> budget = doc_append_sheet_named(tx, "Budget");
    if (!budget) {
        // A refused append returns its own error, and the writer's status plays no part.
        return budget.error();
    }
    write_budget(out, *budget);
    // A refused Budget write stops here, before the Sales sheet is appended.
    if (!out.status()) {
        return out.status();
    }
    const automerge::Result<std::uint64_t> sales = doc_append_sheet_named(tx, "Sales");
    if (!sales) {
        return sales.error();
    }
    write_sales(out, *sales);
    return out.status();
}

void add_sample_annotations(const WorkbookView& view, StatusDisplay& status, DocumentChanges& changes)
{
    // The active sheet index serves both as the actions' sheet number and to look up the sheet id
    // they carry.
    const std::uint64_t sheet = view.active_sheet;
    const std::string sheet_id = sheet_id_at(view, sheet);
    ZellixAction spend = make_put_chart_action(sheet, sheet_id, "Quarterly spend", false, 1, 1, 4, 6);
    ZellixAction trend = make_put_chart_action(sheet, sheet_id, "Monthly trend", true, 1, 1, 3, 6);
    // Charts are listed by id: the smaller of the two fresh ids goes to the
    // first chart, so that the cards always come in this order.
    std::string& spend_id = std::get<ZellixAction::PutChart>(spend.value).chart_id;
    std::string& trend_id = std::get<ZellixAction::PutChart>(trend.value).chart_id;
    if (trend_id < spend_id) {
        // Only the id strings are exchanged. Titles and ranges stay with their actions.
        std::swap(spend_id, trend_id);
    }
    ZellixAction comment = make_put_comment_action(sheet, sheet_id, 1, 1, 4, 1, "Ilvo",
                                                   "Check the rent increase before sending this budget.");
    // The id is copied before `comment` is moved into apply, because the reply and the resolution
    // still need it.
    const std::string comment_id = std::get<ZellixAction::PutComment>(comment.value).comment_id;
    // The first refusal stops the rest and stays on the status line.
    const bool added = changes.apply(std::move(spend)) && changes.apply(std::move(trend))
        && changes.apply(std::move(comment))
        && changes.apply(make_reply_comment_action(sheet, sheet_id, comment_id, "Pem", "I will verify the change."))
        && changes.apply(ZellixAction::SetCommentResolved{sheet, sheet_id, comment_id, true});
    // The cards draw from the caches: read the new charts and thread now,
    // before anything draws.
    changes.refresh();
    // refresh runs even after a refusal, so the actions that did apply reach the caches. Only a
    // full success replaces the refusal text with this message.
    if (added) {
        changes.say("2 charts and 1 resolved comment thread added");
    }
    show_status_pill(status);
}

} // namespace zellix
