#include "spreadsheet_reader/xml_stream.hpp"

#include <cstring>
#include <expat.h>

namespace spreadsheet_reader::detail {

namespace {

constexpr char namespace_separator = ' ';

struct ParseState {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    const Limits* limits = nullptr;
    std::string part;
    std::uint32_t depth = 0;
    XML_Index last_event = 0; // byte offset of the latest event
    Status failure;

    void mark() { last_event = XML_GetCurrentByteIndex(parser); }

    void fail(Status status)
    {
        if (failure) {
            failure = std::move(status);
        }
        XML_StopParser(parser, XML_FALSE);
    }
};

void on_start(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* s = static_cast<ParseState*>(data);
    s->mark();
    if (++s->depth > s->limits->max_xml_depth) {
        s->fail(ReadError{"the part " + s->part + " nests elements deeper than " +
                          std::to_string(s->limits->max_xml_depth) + " levels"});
        return;
    }
    if (Status st = s->handler->start(split_name(name), XmlAttributes(attributes)); !st) {
        s->fail(std::move(st));
    }
}

void on_end(void* data, const XML_Char* name)
{
    auto* s = static_cast<ParseState*>(data);
    s->mark();
    --s->depth;
    if (Status st = s->handler->end(split_name(name)); !st) {
        s->fail(std::move(st));
    }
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

int on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    return XML_STATUS_ERROR; // nothing external is ever loaded
}

class Parser {
public:
    Parser(std::string_view part, const Limits& limits, XmlHandler& handler)
    {
        state_.parser = XML_ParserCreateNS(nullptr, namespace_separator);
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
        if (!state_.failure) {
            return state_.failure;
        }
        const XML_Status status =
            XML_Parse(state_.parser, chunk.data(), static_cast<int>(chunk.size()), last ? XML_TRUE : XML_FALSE);
        fed_ += chunk.size();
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

XmlName split_name(const char* name)
{
    const std::string_view full(name);
    const std::size_t cut = full.rfind(namespace_separator);
    if (cut == std::string_view::npos) {
        return {{}, full};
    }
    return {full.substr(0, cut), full.substr(cut + 1)};
}

std::optional<std::string_view> XmlAttributes::get(std::string_view uri, std::string_view local) const
{
    for (const char** p = pairs_; *p != nullptr; p += 2) {
        if (split_name(p[0]).is(uri, local)) {
            return std::string_view(p[1]);
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> XmlAttributes::get_local(std::string_view local) const
{
    for (const char** p = pairs_; *p != nullptr; p += 2) {
        if (split_name(p[0]).local == local) {
            return std::string_view(p[1]);
        }
    }
    return std::nullopt;
}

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
