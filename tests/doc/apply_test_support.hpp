#pragma once
// Helpers for the tests of applying actions: dispatching an action through
// the platform's executor, sheet identities, and reading a sheet back.

#include "actions/zellix_action.hpp"
#include "automerge/document.hpp"
#include "doc/apply_action.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "varo_actions/executor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

// The tests build actions with designated initializers that name only the
// fields a case needs; g++ 12 warns about every field left to its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zellix::test {

// The platform's view of an action: apply validates and writes.
class AppliedAction final : public varo_actions::action::Action {
public:
    explicit AppliedAction(ZellixAction action) : action_(std::move(action)) {}
    void fmt(std::string& out) const override { out += action_variant_name(action_); }
    varo_actions::Result<void> apply(automerge::Transaction& tx) override { return apply_action(action_, tx); }

private:
    ZellixAction action_;
};

// Applies the action as the platform does: one transaction, committed on
// success and rolled back on refusal.
inline varo_actions::Result<void> dispatch(automerge::Document& doc, ZellixAction action)
{
    AppliedAction applied(std::move(action));
    varo_actions::executor::LocalTransport transport;
    const varo_actions::action::EncodedAction encoded{"zellix.action", {}};
    auto report = varo_actions::executor::dispatch_by(doc, applied, encoded, transport, {});
    if (!report.ok()) {
        return report.error();
    }
    return {};
}

// Dispatches an action that must succeed.
inline void apply_ok(automerge::Document& doc, ZellixAction action)
{
    const std::string name(action_variant_name(action));
    const auto result = dispatch(doc, std::move(action));
    ASSERT_TRUE(result.ok()) << name << " refused: " << result.error().display_text();
}

// The refusal text of a failed result, or "" for success.
inline std::string refusal_of(const varo_actions::Result<void>& result)
{
    if (result.ok()) {
        return {};
    }
    const auto* refused = result.error().get_if<varo_actions::action::ActionError::Refused>();
    return refused ? refused->message : "(not a refusal) " + result.error().display_text();
}

// A version-4 UUID text that differs by its last digits.
inline std::string uuid(std::uint32_t n)
{
    std::string digits = std::to_string(n);
    return "6f1c2a3b-0d4e-4f50-8a61-" + std::string(12 - digits.size(), '0') + digits;
}

// The contents of the sheet with this identity, read without changing the
// document.
inline SheetContents sheet_contents(const automerge::Document& doc, std::string_view sheet_id)
{
    const auto index = doc_find_sheet_by_id(doc, sheet_id);
    const auto sheets = doc_existing_sheets_list(doc);
    if (!index || !sheets) {
        ADD_FAILURE() << "no sheet " << sheet_id;
        return {};
    }
    const auto sheet = doc_get_object(doc, *sheets, *index, automerge::ObjType::map);
    if (!sheet) {
        ADD_FAILURE() << "sheet " << sheet_id << " is not a map";
        return {};
    }
    return read_sheet_contents(doc, *sheet, 0);
}

} // namespace zellix::test
