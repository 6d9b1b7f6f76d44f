/*
 * Looks up entries of a WorkbookView by position or id as the last refresh left it, giving an
 * empty id or a null pointer when nothing matches.
 */
#include "app/workbook_view.hpp"

#include <algorithm>

namespace zellix {

std::string sheet_id_at(const WorkbookView& view, std::uint64_t index)
{
    return index < view.sheet_snapshots.size() ? view.sheet_snapshots[index].sheet_id : std::string();
}

EffectiveConventions effective_locale(const WorkbookView& view) { return merge_locale(view.locale, view.doc_settings); }

namespace {

// Linear search on `id`; when ids repeat, the first match wins, and the pointer holds only until
// that vector changes.
template <typename Record>
const Record* find_by_id(const std::vector<Record>& records, std::string_view id)
{
    const auto found = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}

} // namespace

const Chart* chart_with_id(const WorkbookView& view, std::string_view id) { return find_by_id(view.charts, id); }

const CommentThread* thread_with_id(const WorkbookView& view, std::string_view id)
{
    return find_by_id(view.comments, id);
}

} // namespace zellix
