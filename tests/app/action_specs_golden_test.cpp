// Every action spec the resource tree lists for a fixed workbook and
// selection, with what its handler builds, compared with a golden list.
// Fresh identities read "<uuid>". Set ZELLIX_UPDATE_GOLDENS=1 to rewrite
// the golden from the current output.

#include "app/resource_listing.hpp"

#include "actions/action_specs.hpp"
#include "app_test_support.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "grid/grid_selection.hpp"
#include "test_support/golden.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace zellix {
namespace {

using namespace app_test;
using varo_actions::resource::ActionSpec;
using varo_actions::resource::Execution;
using varo_actions::resource::FlatAction;

// The golden file's path, joined at compile time from the source-directory macro, so the test
// reads the checked-in file whatever directory it runs from.
const std::string golden_path = ZELLIX_SOURCE_DIR "/tests/app/golden/action_specs.txt";

// The argument each input is invoked with.
const std::map<std::string, std::string> sample_values{
    {"Name", " Q3 "},        {"Row", "5"},        {"Column", "c"},       {"Title | type | source range", "Q1 | line | A1:B3"},
    {"Comment", " ok "},     {"Reply", " yes "},  {"Cell reference", "b12"}, {"Direct spreadsheet path", " /tmp/out.xlsx"},
};

// Whether the 36 characters at `at` are a lower-case hyphenated UUID.
bool uuid_at(const std::string& text, std::size_t at)
{
    // Keeps every index below in range: with a 40-character text, a start of 5 needs 41 characters
    // and is rejected.
    if (at + 36 > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < 36; ++i) {
        const char c = text[at + i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Positions 8, 13, 18 and 23 must be hyphens and all others lower-case hex digits, so an
        // upper-case UUID is not recognised and stays unmasked.
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Replaces each UUID in `text` with "<uuid>", so that identities generated afresh on every run
// cannot make the listing differ from the golden.
std::string masked(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // After a match the scan resumes after its 36 characters; otherwise it copies one
        // character and moves on, so matches never overlap.
        if (uuid_at(text, i)) {
            out += "<uuid>";
            i += 36;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string outcome(const HandlerResult& result)
{
    // A failed handler is written as "error" plus its display text, so expected failures are part
    // of the golden too.
    if (!result.ok()) {
        return "error " + result.error().display_text();
    }
    return result.value().kind + " " + std::string(varo_actions::action::payload_text(result.value()));
}

std::string describe(const FlatAction& action)
{
    const ActionSpec& spec = action.spec;
    std::ostringstream line;
    // Each action starts one line: its resource id, verb and label, followed by whichever optional
    // traits its spec has.
    line << action.resource_id << " | " << action.verb << " | " << spec.label;
    if (spec.input) {
        line << " | input " << spec.input->name << " \"" << spec.input->label << "\" \"" << spec.input->prompt << "\""
             << (spec.input->required ? " required" : " optional");
    }
    if (spec.operation_type) {
        // Printed through int so that the operation kind shows as a number.
        line << " | operation " << spec.operation_type->kind << " " << int{spec.operation_type->operation_kind};
    }
    if (spec.is_destructive) {
        line << " | destructive";
    }
    if (spec.execution_mode == Execution::lifecycle) {
        line << " | lifecycle";
    }
    // Invoking with no arguments records what the handler builds, or which error it gives, when
    // its input is left out.
    line << "\n    " << outcome(spec.invoke({})) << "\n";
    if (spec.input) {
        // at() throws for an input label that has no sample value, failing the test, so each new
        // input label needs an entry in sample_values.
        const std::string value = sample_values.at(spec.input->label);
        line << "    " << spec.input->name << "=\"" << value << "\": "
             << outcome(spec.invoke(ActionArgs{{spec.input->name, value}})) << "\n";
    }
    return masked(line.str());
}

TEST(ActionSpecsGolden, EverySpecOfAFixedWorkbookBuildsWhatTheGoldenSays)
{
    ZellixApp app;
    automerge::Document doc;
    edit(doc, [](automerge::Transaction& tx) {
        written(doc_add_sheet(tx, "Budget", "sheet-budget"));
        // A sheet whose name is only blanks, next to the named one.
        written(doc_add_sheet(tx, "   ", "sheet-blank"));
        written(set_cell_by_a1(tx, 0, "B1", "10"));
        written(set_cell_by_a1(tx, 0, "C1", "=B1*2"));
        written(set_cell_by_a1(tx, 0, "B2", "=B1+1"));
        written(set_cell_by_a1(tx, 0, "C2", "5"));
        written(doc_put_chart(tx, 0, Chart{"chart-1", "Spend", ChartKind::Line, 1, 0, 2, 1}));
        written(doc_put_comment(tx, 0, CommentThread{"thread-1", "Ann", "Check", 2, 0, 2, 0, true, {}}));
        // The second thread sits on the second sheet and is unresolved, while the first is
        // resolved.
        written(doc_put_comment(tx, 1, CommentThread{"thread-2", "Bo", "Open", 0, 0, 0, 0, false, {}}));
    });
    app.persistence.workbook_open = true;
    refresh_after_change(app, doc);
    select_range(app.grid, 1, 1, 2, 2); // B2:C3, AutoSum at C3 over C1:C2

    std::string listing;
    // The listing keeps flatten's order, so a reordering of resources or verbs changes the golden.
    for (const FlatAction& action : varo_actions::resource::flatten(collect_resources(app.view, app.grid, doc))) {
        listing += describe(action);
    }
    test_support::expect_golden(golden_path, listing);
}

} // namespace
} // namespace zellix
