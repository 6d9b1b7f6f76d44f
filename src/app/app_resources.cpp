// The application's resource and search entries of the platform's interface.

#include "app/zellix_app.hpp"

#include "app/resource_listing.hpp"

#include <memory>

namespace zellix {

std::vector<varo_actions::resource::Resource> ZellixApp::list_resources(automerge::Document& document)
{
    return collect_resources(*this, document);
}

std::optional<varo_actions::resource::Resource> ZellixApp::resolve_resource(automerge::Document& document,
                                                                            std::string_view resource_id)
{
    return resolve_resource_id(*this, document, resource_id);
}

std::shared_ptr<varo_ui::search::provider::SearchProvider> ZellixApp::search_provider()
{
    return std::make_shared<ZellixSearchProvider>(search_catalog);
}

} // namespace zellix
