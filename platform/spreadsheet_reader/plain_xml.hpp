#pragma once
// A quick reader for plain XML, the form of nearly every worksheet part:
// an optional UTF-8 declaration, then elements with quoted attributes and
// text with the five built-in entities and character references. It gives
// a handler the events expat gives for the same bytes (texts may come in
// other pieces), at a fraction of expat's cost per element.
//
// Anything else (comments, CDATA, processing instructions, a document type,
// carriage returns, tabs or line feeds inside attribute values, a byte
// order mark, another encoding) or anything not well-formed, and any
// refusal by the handler, makes it decline: the caller then reads the
// part with expat from the start, with a fresh handler, and expat's
// verdict stands.

#include <cstdint>
#include <span>
#include <string_view>

#include "spreadsheet_reader/xml_stream.hpp"

namespace spreadsheet_reader::detail {

// Streams one archive entry into `handler`; false when it declined, and
// then the archive counts the bytes it inflated as never read.
bool parse_plain_xml_entry(ZipArchive& archive, std::uint64_t index, const Limits& limits, XmlHandler& handler);

// The same over text in memory, fed in pieces of `piece` bytes.
bool parse_plain_xml_text(std::string_view xml, const Limits& limits, XmlHandler& handler,
                          std::size_t piece = 64 * 1024);

} // namespace spreadsheet_reader::detail
