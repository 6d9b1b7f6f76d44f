#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "spreadsheet_reader/result.hpp"
#include "spreadsheet_reader/spreadsheet_reader.hpp"
#include "spreadsheet_reader/zip_archive.hpp"

namespace spreadsheet_reader::detail {

// An element or attribute name with its namespace resolved.
struct XmlName {
    std::string_view uri;   // empty when the name has no namespace
    std::string_view local;

    bool is(std::string_view u, std::string_view l) const { return local == l && uri == u; }
};

// The attributes of one start tag.
XmlName split_name(const char* name);

class XmlAttributes {
public:
    explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
    // The value of the attribute of that namespace and local name.
    std::optional<std::string_view> get(std::string_view uri, std::string_view local) const;
    // The value of the first attribute of that local name, in any namespace.
    std::optional<std::string_view> get_local(std::string_view local) const;
    // Calls visit(name, value) for each attribute, in document order.
    template <typename Visit>
    void for_each(Visit visit) const
    {
        for (const char** p = pairs_; *p != nullptr; p += 2) {
            visit(split_name(p[0]), std::string_view(p[1]));
        }
    }

private:
    const char** pairs_;
};

// What a part's reader does with the SAX events. A handler stops the
// parse by returning a failed status.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual Status start(const XmlName& name, const XmlAttributes& attributes) = 0;
    virtual Status end(const XmlName& name) = 0;
    virtual Status text(std::string_view chars) = 0;
};

// Streams one archive entry through expat into `handler`. No document
// type declaration is accepted, so no entity beyond the five built-in ones
// is expanded and nothing external is loaded; nesting deeper than the
// limit, and a single tag, attribute or comment larger than the limit, are
// refused before expat buffers them further.
Status parse_xml_entry(ZipArchive& archive, std::uint64_t index, const Limits& limits, XmlHandler& handler);

// The same over text already in memory.
Status parse_xml_text(std::string_view xml, std::string_view part_name, const Limits& limits, XmlHandler& handler);

} // namespace spreadsheet_reader::detail
