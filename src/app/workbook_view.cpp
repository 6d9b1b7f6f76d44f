#include "app/workbook_view.hpp"

namespace zellix {

std::string sheet_id_at(const WorkbookView& view, std::uint64_t index)
{
    return index < view.sheet_snapshots.size() ? view.sheet_snapshots[index].sheet_id : std::string();
}

EffectiveConventions effective_locale(const WorkbookView& view) { return merge_locale(view.locale, view.doc_settings); }

} // namespace zellix
