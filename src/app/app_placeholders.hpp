#pragma once
// Stand-ins for the records of work that is not in the application yet:
// the search catalog's shared handles. Each keeps the field's place and its
// empty initial state until its real record replaces it.

namespace zellix {

// The shared handles of the search catalog the refresh fills and the
// search provider reads.
struct SearchCatalogHandles {};

} // namespace zellix
