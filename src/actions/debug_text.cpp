/*
 * Builds diagnostic text for actions, operations and action records by filling an empty string
 * through the wire debug writers. Tagged variants go through debug_tagged and plain records
 * through debug_record.
 */
#include "actions/debug_text.hpp"

#include "actions/wire_debug.hpp"

namespace zellix {

std::string debug_text(const ZellixAction& action)
{
    std::string out;
    wire::debug_tagged(out, action);
    return out;
}

std::string debug_text(const ZellixOperation& operation)
{
    std::string out;
    wire::debug_tagged(out, operation);
    return out;
}

std::string debug_text(const CellWrite& write)
{
    std::string out;
    wire::debug_record(out, write);
    return out;
}

std::string debug_text(const FormatWrite& write)
{
    std::string out;
    wire::debug_record(out, write);
    return out;
}

std::string debug_text(const ImportedSheet& sheet)
{
    std::string out;
    wire::debug_record(out, sheet);
    return out;
}

} // namespace zellix
