#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "varo_actions/action_address.hpp"
#include "varo_actions/resource.hpp"
#include "varo_search/search_catalog.hpp"
#include "varo_search/search_result.hpp"

namespace varo_ui::search::provider {

// What an application hands the platform's global search. The platform may
// call it from any thread, so an implementation reads only shared state
// under its own locks (a SearchCatalog guards itself).
class SearchProvider {
public:
    virtual ~SearchProvider() = default;

    // The icon shown beside the provider's results; none for the default.
    virtual std::optional<std::string> icon_name() const = 0;
    // The provider's name, shown as the source of its results.
    virtual std::string name() const = 0;
    // How many entries the provider can search, when it knows.
    virtual std::optional<std::size_t> stats() const = 0;
    // Whether a cursor of an earlier page still describes the entries.
    virtual bool cursor_is_current(const QueryCursor& cursor) const = 0;
    // The best results for a query, at most default_search_limit of them.
    virtual std::vector<SearchResult> search(std::string_view query) const
    {
        return search_limited(query, default_search_limit);
    }
    virtual std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit) const = 0;
    virtual QueryPage query_page(std::string_view query, const std::optional<QueryCursor>& after, std::size_t page_size) const = 0;
    // The resource a chosen result's action address stands for; none when
    // the address no longer matches anything.
    virtual std::optional<varo_actions::resource::Resource> resolve_hit(const varo_actions::ActionAddress& address) const = 0;
};

} // namespace varo_ui::search::provider
