#pragma once

#include <string>
#include <string_view>

// Escaping of text written into hand-built XML.
namespace zellix {

// "&" as "&amp;", "<" as "&lt;", ">" as "&gt;"; nothing else is escaped.
// Characters an XML document cannot hold at all (C0 controls other than
// tab, line feed and carriage return, U+FFFE, U+FFFF and invalid UTF-8) are
// written as U+FFFD, so no text can make the document unreadable.
std::string xml_escape_text(std::string_view text);

// xml_escape_text, and the double quote as "&quot;": for attribute values
// between double quotes.
std::string xml_escape_attribute(std::string_view text);

// The text with only the characters an XML document cannot hold replaced
// (as above), for writers that escape markup themselves.
std::string xml_safe_text(std::string_view text);

// The same, appended to `out`.
void append_xml_text(std::string& out, std::string_view text);
void append_xml_attribute(std::string& out, std::string_view text);

} // namespace zellix
