/*
 * Streams an XML archive part through expat into an XmlHandler, resolving namespaces itself.
 * Parser owns the expat parser and a ParseState that the callbacks receive as user data; the
 * callbacks update the element depth and the NamespaceScope stack, then call the handler with
 * resolved names. Any failure, from a limit, an unbound prefix or the handler, is stored as the
 * first failure and stops the parser, and feed reports it. Document type and entity declarations
 * are refused and no external entity is ever loaded. parse_xml_entry feeds an archive entry chunk
 * by chunk, and parse_xml_text feeds a string in 64 KiB pieces; both end with a final empty feed.
 */
#include "spreadsheet_reader/xml_stream.hpp"

#include <cstring>
#include <expat.h>

namespace spreadsheet_reader::detail {

namespace {

constexpr std::string_view xml_prefix = "xml";
constexpr std::string_view xml_uri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlns = "xmlns";

// State shared by all expat callbacks of one parse, reached through the parser's user data.
struct ParseState {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    const Limits* limits = nullptr;
    std::string part;
    std::uint32_t depth = 0;
    NamespaceScope scope;
    // Parser::feed compares this with the bytes fed to measure how much text expat is still
    // holding.
    XML_Index last_event = 0; // byte offset of the latest event
    // Holds the first error; a successful Status means the parse has not failed.
    Status failure;

    void mark() { last_event = XML_GetCurrentByteIndex(parser); }

    void fail(Status status)
    {
        // Only the first failure is kept, so a later callback cannot replace the real cause.
        if (failure) {
            failure = std::move(status);
        }
        XML_StopParser(parser, XML_FALSE);
    }

    void fail_unbound()
    {
        fail(ReadError{"the part " + part + " is not well-formed XML: unbound prefix at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser))});
    }
};

void on_start(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* s = static_cast<ParseState*>(data);
    s->mark();
    // Depth counts open elements; the root element is depth 1.
    if (++s->depth > s->limits->max_xml_depth) {
        s->fail(ReadError{"the part " + s->part + " nests elements deeper than " +
                          std::to_string(s->limits->max_xml_depth) + " levels"});
        return;
    }
    bool prefixed = false;
    // New bindings are recorded at this depth before the name is resolved, so an element can use a
    // prefix that it declares itself.
    if (!s->scope.enter(attributes, s->depth, prefixed)) {
        s->fail(ReadError{"the part " + s->part + " is not well-formed XML: a prefix is bound to no namespace at line " +
                          std::to_string(XML_GetCurrentLineNumber(s->parser))});
        return;
    }
    const auto element = s->scope.resolve(name, true);
    // Attribute prefixes are checked only when some attribute has a colon, which spares unprefixed
    // elements the extra pass.
    if (!element || (prefixed && !attributes_resolve(s->scope, attributes))) {
        s->fail_unbound();
        return;
    }
    if (Status st = s->handler->start(*element, XmlAttributes(attributes, s->scope)); !st) {
        s->fail(std::move(st));
    }
}

void on_end(void* data, const XML_Char* name)
{
    auto* s = static_cast<ParseState*>(data);
    s->mark();
    // The element's own bindings hold for its end tag; the name's texts
    // live in them, so they go only once the handler has run.
    const auto element = s->scope.resolve(name, true);
    if (!element) {
        s->fail_unbound();
    } else if (Status st = s->handler->end(*element); !st) {
        s->fail(std::move(st));
    }
    // Bindings made by this element are dropped only after the handler has used the resolved
    // names.
    s->scope.leave(s->depth);
    --s->depth;
}

void on_text(void* data, const XML_Char* chars, int length)
{
    auto* s = static_cast<ParseState*>(data);
    s->mark();
    if (Status st = s->handler->text(std::string_view(chars, static_cast<std::size_t>(length))); !st) {
        s->fail(std::move(st));
    }
}

void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto* s = static_cast<ParseState*>(data);
    s->fail(ReadError{"the part " + s->part + " has a document type declaration, which workbooks never need"});
}

void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
               const XML_Char*, const XML_Char*)
{
    auto* s = static_cast<ParseState*>(data);
    s->fail(ReadError{"the part " + s->part + " declares XML entities, which workbooks never need"});
}

// Returning an error makes expat fail the parse at any external entity reference.
int on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    return XML_STATUS_ERROR; // nothing external is ever loaded
}

// Owns one expat parser for one part; it cannot be copied, because the destructor frees the
// parser.
class Parser {
public:
    Parser(std::string_view part, const Limits& limits, XmlHandler& handler)
    {
        // Namespaces are resolved here rather than by expat, which would
        // build each name with its whole URI in front.
        state_.parser = XML_ParserCreate(nullptr);
        state_.handler = &handler;
        state_.limits = &limits;
        state_.part = std::string(part);
        if (state_.parser == nullptr) {
            return;
        }
        XML_SetUserData(state_.parser, &state_);
        XML_SetElementHandler(state_.parser, on_start, on_end);
        XML_SetCharacterDataHandler(state_.parser, on_text);
        XML_SetStartDoctypeDeclHandler(state_.parser, on_doctype);
        XML_SetEntityDeclHandler(state_.parser, on_entity);
        XML_SetExternalEntityRefHandler(state_.parser, on_external_entity);
        // Parameter entities are never expanded, so no external DTD subset is read either.
        XML_SetParamEntityParsing(state_.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Parser()
    {
        if (state_.parser != nullptr) {
            XML_ParserFree(state_.parser);
        }
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    Status feed(std::span<const char> chunk, bool last)
    {
        if (state_.parser == nullptr) {
            return ReadError{"out of memory while reading " + state_.part};
        }
        // Once a failure is recorded, further chunks are refused without reaching expat.
        if (!state_.failure) {
            return state_.failure;
        }
        const XML_Status status =
            XML_Parse(state_.parser, chunk.data(), static_cast<int>(chunk.size()), last ? XML_TRUE : XML_FALSE);
        fed_ += chunk.size();
        // Checked before the expat status, because stopping the parser makes XML_Parse report an
        // error too; the stored failure is the real cause.
        if (!state_.failure) {
            return state_.failure;
        }
        if (status != XML_STATUS_OK) {
            return ReadError{"the part " + state_.part + " is not well-formed XML: " +
                             XML_ErrorString(XML_GetErrorCode(state_.parser)) + " at line " +
                             std::to_string(XML_GetCurrentLineNumber(state_.parser))};
        }
        // Expat keeps an unfinished token whole: bytes fed since the last
        // event are all buffered.
        const std::uint64_t since = fed_ - static_cast<std::uint64_t>(std::max<XML_Index>(state_.last_event, 0));
        // For example, with 10 MiB fed and the last event at 2 MiB, 8 MiB sits in one unfinished
        // token.
        if (since > state_.limits->max_xml_token_bytes) {
            return ReadError{"the part " + state_.part + " holds a single XML token larger than " +
                             std::to_string(state_.limits->max_xml_token_bytes >> 20) + " MiB"};
        }
        return {};
    }

private:
    ParseState state_;
    std::uint64_t fed_ = 0;
};

} // namespace

// True when every attribute name resolves; namespace declarations are skipped because they are
// bindings, not attributes.
bool attributes_resolve(const NamespaceScope& scope, const char** attributes)
{
    for (const char** p = attributes; *p != nullptr; p += 2) {
        if (!is_namespace_declaration(p[0]) && !scope.resolve(p[0], false)) {
            return false;
        }
    }
    return true;
}

// Matches "xmlns" and "xmlns:p", but not a name such as "xmlnsfoo".
bool is_namespace_declaration(std::string_view qualified)
{
    return qualified.starts_with(xmlns) && (qualified.size() == xmlns.size() || qualified[xmlns.size()] == ':');
}

// The xml prefix is bound from the start at depth 0, and leave never pops this first binding.
NamespaceScope::NamespaceScope()
{
    bindings_.push_back({std::string(xml_prefix), std::string(xml_uri), 0});
}

bool NamespaceScope::enter(const char** attributes, std::uint32_t depth, bool& prefixed)
{
    for (const char** p = attributes; *p != nullptr; p += 2) {
        const std::string_view name(p[0]);
        if (!is_namespace_declaration(name)) {
            prefixed = prefixed || name.find(':') != std::string_view::npos;
            continue;
        }
        // "xmlns" binds the default namespace under the empty prefix; "xmlns:p" binds p.
        const std::string_view prefix = name.size() == xmlns.size() ? std::string_view() : name.substr(xmlns.size() + 1);
        const std::string_view uri(p[1]);
        // Binding a prefix to an empty URI is refused, while xmlns="" clears the default
        // namespace.
        if (!prefix.empty() && uri.empty()) {
            return false;
        }
        bindings_.push_back({std::string(prefix), std::string(uri), depth});
        // Any change to the bindings clears the cached lookup, which could otherwise return a
        // binding that has been shadowed or removed.
        last_valid_ = false;
    }
    return true;
}

void NamespaceScope::leave(std::uint32_t depth)
{
    // Pops every binding made at this depth; bindings are pushed in depth order, so they are all
    // at the top.
    while (bindings_.size() > 1 && bindings_.back().depth == depth) {
        bindings_.pop_back();
        last_valid_ = false;
    }
}

// Searches from the newest binding, so inner declarations shadow outer ones; the last hit is
// cached for the next lookup.
std::optional<std::string_view> NamespaceScope::uri_of(std::string_view prefix) const
{
    if (last_valid_ && last_prefix_ == prefix) {
        return last_uri_;
    }
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        if (it->prefix == prefix) {
            last_prefix_ = it->prefix;
            last_uri_ = it->uri;
            last_valid_ = true;
            return last_uri_;
        }
    }
    return std::nullopt;
}

std::optional<XmlName> NamespaceScope::resolve(std::string_view qualified, bool element) const
{
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos) {
        // Unprefixed attributes are in no namespace, whereas unprefixed elements take the default
        // namespace.
        if (!element) {
            return XmlName{{}, qualified};
        }
        return XmlName{uri_of({}).value_or(std::string_view()), qualified};
    }
    const auto uri = uri_of(qualified.substr(0, colon));
    // A prefix with no binding, or one bound to an empty URI, leaves the name unresolved.
    if (!uri || uri->empty()) {
        return std::nullopt;
    }
    return XmlName{*uri, qualified.substr(colon + 1)};
}

// Looks an attribute up by namespace URI and local name; an empty URI compares raw names, so "a:x"
// never matches ("", "x").
std::optional<std::string_view> XmlAttributes::get(std::string_view uri, std::string_view local) const
{
    if (uri.empty()) {
        // Only a name without a prefix has no namespace.
        for (const char** p = pairs_; *p != nullptr; p += 2) {
            if (std::string_view(p[0]) == local) {
                return std::string_view(p[1]);
            }
        }
        return std::nullopt;
    }
    for (const char** p = pairs_; *p != nullptr; p += 2) {
        if (is_namespace_declaration(p[0])) {
            continue;
        }
        if (const auto name = scope_->resolve(p[0], false); name && name->is(uri, local)) {
            return std::string_view(p[1]);
        }
    }
    return std::nullopt;
}

// Matches the local name in any namespace, or in none, and returns the first such attribute.
std::optional<std::string_view> XmlAttributes::get_local(std::string_view local) const
{
    for (const char** p = pairs_; *p != nullptr; p += 2) {
        if (is_namespace_declaration(p[0])) {
            continue;
        }
        if (const auto name = scope_->resolve(p[0], false); name && name->local == local) {
            return std::string_view(p[1]);
        }
    }
    return std::nullopt;
}

// Chunks come straight from the archive reader; the final empty feed makes expat check that the
// document is complete.
Status parse_xml_entry(ZipArchive& archive, std::uint64_t index, const Limits& limits, XmlHandler& handler)
{
    Parser parser(archive.name_of(index), limits, handler);
    if (Status st = archive.read(index, [&](std::span<const char> chunk) { return parser.feed(chunk, false); }); !st) {
        return st;
    }
    return parser.feed({}, true);
}

Status parse_xml_text(std::string_view xml, std::string_view part_name, const Limits& limits, XmlHandler& handler)
{
    Parser parser(part_name, limits, handler);
    // Feeding in pieces lets the token size check run between pieces rather than only after the
    // whole text.
    constexpr std::size_t chunk = 64 * 1024;
    for (std::size_t at = 0; at < xml.size(); at += chunk) {
        const std::string_view piece = xml.substr(at, chunk);
        if (Status st = parser.feed(std::span<const char>(piece.data(), piece.size()), false); !st) {
            return st;
        }
    }
    return parser.feed({}, true);
}

} // namespace spreadsheet_reader::detail
