// doc_schema_tool: the workbook layout as this program reads and writes it,
// for the cross-check with the npm package (tests/interop/doc_schema_interop.py).
//   doc_schema_tool read FILE    prints the workbook read from FILE as JSON
//   doc_schema_tool write FILE   writes a workbook with two peers' edits to FILE
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zellix {
namespace {

using automerge::Document;
using automerge::Transaction;
using nlohmann::json;

// Every failure of the tool ends here: a message on standard error, then exit status 1.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "doc_schema_tool: " << message << '\n';
    std::exit(1);
}

// A write the store must take.
void written(const automerge::Status& status)
{
    if (!status) {
        fail(status.error().message);
    }
}

// Unwraps a store result, or ends the tool with the store's message.
template <typename T>
T written(automerge::Result<T> result)
{
    if (!result) {
        fail(result.error().message);
    }
    return std::move(result).value();
}

// Runs f in one transaction and commits it; f must return a value, which is why the writing
// lambdas below return 0.
template <typename F>
auto in_transaction(Document& doc, F&& f)
{
    auto tx = doc.transaction();
    if (!tx) {
        fail(tx.error().message);
    }
    auto result = f(*tx);
    (void)tx->commit();
    return result;
}

// Unset values become JSON null rather than empty strings.
json optional_text(std::optional<std::string_view> text)
{
    return text ? json(*text) : json(nullptr);
}

// Reads the whole workbook in a single transaction into one JSON object: sheet names, the active
// sheet, the settings, and each sheet's cells, formats, charts and comments.
json read_workbook(Document& doc)
{
    return in_transaction(doc, [&](Transaction& tx) {
        json out;
        out["names"] = doc_sheet_names(tx);
        out["active"] = doc_active_sheet(tx);
        const DocSettings settings = doc_read_settings(tx);
        const auto currency = settings_currency(settings);
        const auto date_format = settings_date_format(settings);
        const auto time_format = settings_time_format(settings);
        // Each setting appears as its text name, or null when the record holds an unset marker or
        // a byte that names no value.
        out["settings"] = {
            {"currency", optional_text(currency ? std::optional(currency_code(*currency)) : std::nullopt)},
            {"date_format", optional_text(date_format ? std::optional(date_format_name(*date_format)) : std::nullopt)},
            {"time_format", optional_text(time_format ? std::optional(time_format_name(*time_format)) : std::nullopt)},
        };
        json sheets = json::array();
        const std::uint64_t count = doc_sheet_count(tx);
        for (std::uint64_t i = 0; i < count; ++i) {
            // Sheets are read by index from 0 to doc_sheet_count minus one.
            const SheetContents contents = doc_read_sheet(tx, i, 0);
            json sheet;
            // The sheet's id is read from the document itself, not from the transaction.
            sheet["id"] = optional_text(doc_sheet_resource_id(tx.document(), i));
            sheet["name"] = contents.name;
            const auto color = doc_sheet_color(tx, i);
            sheet["color"] = color ? json(*color) : json(nullptr);
            sheet["cells"] = json::array();
            for (std::size_t c = 0; c < contents.raw.size(); ++c) {
                // Cells and formats come out as [column, row, value] arrays in the order the maps
                // hold them.
                sheet["cells"].push_back({contents.raw.key_at(c).col, contents.raw.key_at(c).row, contents.raw.value_at(c)});
            }
            sheet["formats"] = json::array();
            for (std::size_t c = 0; c < contents.formats.size(); ++c) {
                sheet["formats"].push_back({contents.formats.key_at(c).col, contents.formats.key_at(c).row,
                                            number_format_name(contents.formats.value_at(c))});
            }
            sheet["charts"] = json::array();
            for (const Chart& chart : doc_read_charts(tx, i)) {
                sheet["charts"].push_back({{"id", chart.id}, {"title", chart.title},
                                           {"kind", chart_kind_name(chart.kind)}, {"c0", chart.c0}, {"r0", chart.r0},
                                           {"c1", chart.c1}, {"r1", chart.r1}});
            }
            sheet["comments"] = json::array();
            for (const CommentThread& thread : doc_read_comments(tx, i)) {
                json replies = json::array();
                for (const CommentReply& reply : thread.replies) {
                    replies.push_back({{"id", reply.id}, {"author", reply.author}, {"body", reply.body}});
                }
                sheet["comments"].push_back({{"id", thread.id}, {"author", thread.author}, {"body", thread.body},
                                             {"c0", thread.c0}, {"r0", thread.r0}, {"c1", thread.c1},
                                             {"r1", thread.r1}, {"resolved", thread.resolved},
                                             {"replies", replies}});
            }
            sheets.push_back(sheet);
        }
        out["sheets"] = sheets;
        return out;
    });
}

// A workbook as the program builds it: sheets with cells, formats, colours,
// settings, charts and comments, a move and a duplicate, then two peers that
// each create the chart and comment containers of the moved sheet.
Document write_workbook()
{
    // Fixed actor ids give each run's changes the same actors, so two runs write the same history.
    Document doc(*automerge::ActorId::from_hex(std::string(32, 'a')));
    in_transaction(doc, [](Transaction& tx) {
        written(doc_append_sheet_named(tx, "Plan"));
        written(doc_add_sheet(tx, "Data", "6f1c1b9e-2a57-4c0e-8d3f-5b2a9e7c4d10"));
        written(set_cell_by_a1(tx, 0, "A1", "Region"));
        written(set_cell_by_a1(tx, 0, "B1", "12.5"));
        written(doc_set_cell_format(tx, 0, 1, 0, NumberFormat::currency(Currency::EUR)));
        written(set_cell_by_a1(tx, 0, "C1", "=B1*2"));
        written(set_format_by_a1(tx, 0, "A2", NumberFormatKind::Percent));
        // A cell written at the largest indices the tool uses.
        written(doc_set_cell_raw(tx, 0, 16383, 1048575, "corner"));
        written(doc_set_cell_raw(tx, 0, 3, 3, "cleared"));
        // The cell at column 3, row 3 is written and then written again with empty text.
        written(doc_set_cell_raw(tx, 0, 3, 3, ""));
        written(doc_set_sheet_color(tx, 0, 5));
        written(doc_put_chart(tx, 0, Chart{"chart-1", "Sales", ChartKind::Line, 0, 0, 1, 4}));
        written(doc_put_comment(
            tx, 0,
            CommentThread{"thread-1", "Ann", "Check B1", 1, 0, 1, 0, false, {{"reply-1", "Bob", "Looks right"}}}));
        written(doc_set_comment_resolved(tx, 0, "thread-1", true));
        written(set_cell_by_a1(tx, 1, "A1", "1"));
        written(set_cell_by_a1(tx, 1, "A2", "=A1+1"));
        written(doc_write_settings(tx, make_doc_settings(Currency::GBP, DateFormat::EU, std::nullopt)));
        written(doc_move_sheet(tx, 0, 1));
        written(doc_duplicate_sheet(tx, 1, "0d9e8f7a-6b5c-4d3e-9f1a-2b3c4d5e6f70"));
        // After the first move "Data" is at index 0; moving it to index 2 leaves it last, so the
        // peers below edit a sheet that has no chart or comment containers yet.
        written(doc_move_sheet(tx, 0, 2)); // "Data" moves last and has no containers now
        return 0;
    });
    // Both forks start from the same history; each then creates the containers of sheet 2 on its
    // own, and the merge has to join the two creations.
    Document left = doc.fork(*automerge::ActorId::from_hex(std::string(32, 'b')));
    Document right = doc.fork(*automerge::ActorId::from_hex(std::string(32, 'c')));
    in_transaction(left, [](Transaction& tx) {
        written(doc_put_chart(tx, 2, Chart{"chart-left", "Left", ChartKind::Column, 2, 2, 3, 3}));
        written(doc_put_comment(tx, 2, CommentThread{"thread-left", "Lee", "left", 0, 0, 0, 0, false, {}}));
        return 0;
    });
    in_transaction(right, [](Transaction& tx) {
        written(doc_put_chart(tx, 2, Chart{"chart-right", "Right", ChartKind::Line, 4, 4, 5, 5}));
        written(doc_put_comment(
            tx, 2, CommentThread{"thread-right", "Rae", "right", 1, 1, 1, 1, false, {{"reply-r", "Rae", "more"}}}));
        return 0;
    });
    // Either merge failing ends the tool, and a failed left merge skips the right one.
    if (!doc.merge(left) || !doc.merge(right)) {
        fail("merge failed");
    }
    in_transaction(doc, [](Transaction& tx) {
        // Edits a chart made by one peer and a comment made by the other, after the merge, on the
        // merged document.
        written(doc_put_chart(tx, 2, Chart{"chart-right", "Right, edited", ChartKind::Line, 4, 4, 6, 6}));
        written(doc_edit_comment(tx, 2, "thread-left", "left, edited"));
        return 0;
    });
    return doc;
}

// Reads the whole file as bytes; only a failure to open it is reported.
std::vector<std::uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is checked after the write, so a failure to open or to write both end the tool.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        fail("cannot write " + path);
    }
}

} // namespace
} // namespace zellix

int main(int argc, char** argv)
{
    using namespace zellix;
    // Exactly one command and one file are expected; anything else prints the usage and exits with
    // status 2.
    if (argc != 3) {
        std::cerr << "usage: doc_schema_tool read|write FILE\n";
        return 2;
    }
    const std::string command = argv[1];
    if (command == "read") {
        // A file the store cannot load ends the tool with the store's message.
        auto loaded = automerge::Document::load(read_file(argv[2]));
        if (!loaded) {
            fail(loaded.error().message);
        }
        // Prints the JSON indented by one space.
        std::cout << read_workbook(*loaded).dump(1) << '\n';
        return 0;
    }
    if (command == "write") {
        write_file(argv[2], write_workbook().save());
        return 0;
    }
    // Any other command also exits with status 2.
    std::cerr << "unknown command " << command << '\n';
    return 2;
}
