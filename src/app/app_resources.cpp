// The application's resource and search entries of the platform's interface.

#include "app/zellix_app.hpp"

#include "actions/command_context.hpp"
#include "app/command_list.hpp"
#include "app/resource_listing.hpp"

#include <memory>

namespace zellix {

std::vector<varo_actions::resource::Resource> ZellixApp::list_resources(automerge::Document& document)
{
    return collect_resources(view, grid, document);
}

varo_ui::app::ResourcePage ZellixApp::list_resources_page(const std::optional<std::string>& cursor,
                                                          std::size_t limit)
{
    varo_ui::app::ResourcePage page;
    // Paging yields one workbook resource on the first page, when there is no cursor and the limit
    // is at least 1. A cursor or a limit of 0 gives an empty page, and no further page is offered.
    if (!cursor && limit > 0) {
        page.resources.push_back(workbook_resource(build_action_specs(view, grid)));
    }
    return page;
}

std::optional<varo_actions::resource::Resource> ZellixApp::resolve_resource(automerge::Document& document,
                                                                            std::string_view resource_id)
{
    return resolve_resource_id(view, grid, document, resource_id);
}

std::shared_ptr<varo_ui::search::provider::SearchProvider> ZellixApp::search_provider()
{
    // Each call makes a new provider that shares search_catalog's handles, so it reads whatever
    // the refresh has filled.
    return std::make_shared<ZellixSearchProvider>(search_catalog);
}

} // namespace zellix
