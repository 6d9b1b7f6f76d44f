/*
 * Checks that dispatch_bound_action applies a ZellixAction as one change whose message comes from
 * describe_action, and keeps DispatchState up to date. The state's pending_report holds the heads
 * from before the first change not yet taken by take_dispatch_report, and last_encoded_action
 * gives the latest action's encoding. A refused action leaves both the document and the state as
 * they were. An observer installed for the thread through ObserverScope hears each successful
 * action with its encoding and the heads before and after it.
 */
#include "doc/bound_action_dispatch.hpp"

#include "actions/action_builders.hpp"
#include "actions/action_encoding.hpp"
#include "actions/fresh_uuid.hpp"
#include "doc/sheet_cells.hpp"
#include "doc_test_support.hpp"
#include "varo_actions/bound_dispatch.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using Heads = std::vector<automerge::ChangeHash>;
using varo_actions::action::ActionError;

// The raw text of a cell of the first sheet, read without leaving a change.
std::optional<std::string> cell_raw(automerge::Document& doc, std::uint32_t col, std::uint32_t row)
{
    // Rolled back so that reading for a check never adds a change of its own between dispatches.
    auto tx = doc.transaction();
    const SheetContents contents = doc_read_sheet(*tx, 0, 0);
    tx->rollback();
    // A null pointer means the cell holds no raw text.
    const std::string* raw = contents.raw.find(CellAddress{col, row});
    return raw ? std::optional<std::string>(*raw) : std::nullopt;
}

// Records every typed action reported on this thread.
class RecordingObserver : public varo_actions::bound_dispatch::TypedActionObserver {
public:
    struct Report {
        EncodedAction encoded;
        Heads before;
        Heads after;
    };

    // Accepting every encoding means each successful action ends up in reports, in dispatch order.
    bool wants(const EncodedAction&) override { return true; }
    void on_typed_action(const EncodedAction& encoded, const Heads& before, const Heads& after) override
    {
        reports.push_back({encoded, before, after});
    }

    std::vector<Report> reports;
};

// Installs an observer for one test and removes it afterwards.
class ObserverScope {
public:
    explicit ObserverScope(std::shared_ptr<RecordingObserver> observer)
    {
        varo_actions::bound_dispatch::install_typed_action_observer(std::move(observer));
    }
    // Removing the observer on exit keeps later tests on the same thread from recording into this
    // one.
    ~ObserverScope() { varo_actions::bound_dispatch::install_typed_action_observer(nullptr); }
};

class BoundDispatch : public ::testing::Test {
protected:
    // Declared before doc, so the identity exists when the document's only sheet is created from
    // it.
    const std::string sheet_id = fresh_uuid();
    automerge::Document doc = test::one_sheet_document("Sheet1", sheet_id);
    DispatchState state;

    varo_actions::Result<void> dispatch(const ZellixAction& action)
    {
        // The description becomes the change message, for example Edit cell for a set-cell action.
        return dispatch_bound_action(state, doc, zellix_action_kind, action, describe_action(action));
    }
    ZellixAction set_cell(std::uint32_t col, std::string raw)
    {
        // Targets the sheet at position 0 by both position and identity, in row 0, with no format.
        return make_set_cell_action(0, sheet_id, col, 0, std::move(raw), std::nullopt);
    }
};

TEST_F(BoundDispatch, AppliesTheActionAsOneLabelledChange)
{
    const Heads before = doc.heads();
    const auto done = dispatch(set_cell(1, "=A1*2"));
    ASSERT_TRUE(done.ok()) << done.error().display_text();
    EXPECT_NE(doc.heads(), before);
    EXPECT_EQ(cell_raw(doc, 1, 0), "=A1*2");
    EXPECT_EQ(doc.changes().back().message, "Edit cell");
}

TEST_F(BoundDispatch, PendingReportKeepsTheHeadsFromBeforeTheFirstChange)
{
    const Heads start = doc.heads();
    ASSERT_TRUE(dispatch(set_cell(0, "1")).ok());
    const Heads after_first = doc.heads();
    const ZellixAction second = set_cell(1, "2");
    ASSERT_TRUE(dispatch(second).ok());

    EXPECT_EQ(state.pending_report, start);
    EXPECT_EQ(last_encoded_action(state), encode_zellix_action(second));

    // Taking the report hands back the start heads once and clears it, so a second take finds
    // nothing.
    EXPECT_EQ(take_dispatch_report(state), start);
    EXPECT_EQ(take_dispatch_report(state), std::nullopt);

    const Heads before_third = doc.heads();
    EXPECT_NE(before_third, after_first);
    // After the take, the next change starts a new pending report from the heads just before it.
    ASSERT_TRUE(dispatch(set_cell(2, "3")).ok());
    EXPECT_EQ(state.pending_report, before_third);
}

TEST_F(BoundDispatch, ARefusalChangesNeitherTheDocumentNorTheState)
{
    ASSERT_TRUE(dispatch(set_cell(0, "kept")).ok());
    const DispatchState kept = state;
    const Heads heads = doc.heads();

    // Position 0 paired with an identity the document lacks makes validation refuse the action.
    const ZellixAction stray = make_set_cell_action(0, fresh_uuid(), 0, 0, "lost", std::nullopt);
    const auto refused = dispatch(stray);
    ASSERT_FALSE(refused.ok());
    ASSERT_NE(refused.error().get_if<ActionError::Refused>(), nullptr);
    EXPECT_EQ(refused.error().display_text(), "sheet target no longer matches its identity");

    EXPECT_EQ(doc.heads(), heads);
    EXPECT_EQ(cell_raw(doc, 0, 0), "kept");
    EXPECT_EQ(state.pending_report, kept.pending_report);
    EXPECT_EQ(last_encoded_action(state), last_encoded_action(kept));
}

TEST_F(BoundDispatch, TheThreadsObserverHearsOfSuccessfulActionsOnly)
{
    auto observer = std::make_shared<RecordingObserver>();
    const ObserverScope scope(observer);

    const Heads before = doc.heads();
    const ZellixAction action = set_cell(0, "seen");
    ASSERT_TRUE(dispatch(action).ok());
    // A refused dispatch is not reported, so the observer still holds one report.
    ASSERT_FALSE(dispatch(make_set_cell_action(0, "no such sheet", 0, 0, "x", std::nullopt)).ok());

    ASSERT_EQ(observer->reports.size(), 1u);
    EXPECT_EQ(observer->reports[0].encoded, encode_zellix_action(action));
    EXPECT_EQ(observer->reports[0].before, before);
    EXPECT_EQ(observer->reports[0].after, doc.heads());
    EXPECT_EQ(state.pending_report, before);
}

} // namespace
} // namespace zellix
