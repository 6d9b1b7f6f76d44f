#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The namespace bindings in scope while a part is parsed: each xmlns
// attribute binds its prefix until its element ends. The "xml" prefix is
// always bound.
class NamespaceScope {
public:
    NamespaceScope();
    // Enters the bindings an element's attributes declare; false when one
    // of them unbinds a prefix, which XML namespaces do not allow.
    // `prefixed` is set when another attribute has a prefix.
    bool enter(const char** attributes, std::uint32_t depth, bool& prefixed);
    // Drops the bindings the element at `depth` declared.
    void leave(std::uint32_t depth);
    // A qualified name resolved: an element without a prefix takes the
    // default namespace, an attribute without one has no namespace.
    // Nothing when its prefix is not bound.
    std::optional<XmlName> resolve(std::string_view qualified, bool element) const;

private:
    struct Binding {
        std::string prefix; // empty for the default namespace
        std::string uri;    // empty when the default namespace is undeclared
        std::uint32_t depth = 0;
    };
    std::optional<std::string_view> uri_of(std::string_view prefix) const;

    std::vector<Binding> bindings_;
    // The binding a prefix last resolved to (most names repeat the prefix
    // of the one before); cleared whenever the bindings change.
    mutable std::string_view last_prefix_;
    mutable std::string_view last_uri_;
    mutable bool last_valid_ = false;
};

// Whether an attribute declares a namespace binding ("xmlns", "xmlns:p").
bool is_namespace_declaration(std::string_view qualified);

// Whether the prefix of every attribute (expat's null-ended pairs) is bound.
bool attributes_resolve(const NamespaceScope& scope, const char** attributes);

// The attributes of one start tag, namespace declarations left out.
class XmlAttributes {
public:
    XmlAttributes(const char** pairs, const NamespaceScope& scope) : pairs_(pairs), scope_(&scope) {}
    // The value of the attribute of that namespace and local name.
    std::optional<std::string_view> get(std::string_view uri, std::string_view local) const;
    // The value of the first attribute of that local name, in any namespace.
    std::optional<std::string_view> get_local(std::string_view local) const;
    // Calls visit(name, value) for each attribute, in document order.
    template <typename Visit>
    void for_each(Visit visit) const
    {
        for (const char** p = pairs_; *p != nullptr; p += 2) {
            if (is_namespace_declaration(p[0])) {
                continue;
            }
            if (const auto name = scope_->resolve(p[0], false)) {
                visit(*name, std::string_view(p[1]));
            }
        }
    }

private:
    const char** pairs_;
    const NamespaceScope* scope_;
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
