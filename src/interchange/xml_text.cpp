/*
 * Escapes text for XML through one scanner run in three modes. Mode none only replaces characters
 * XML cannot hold. Mode text also escapes "&", "<" and ">". Mode attribute also escapes the double
 * quote. The public functions are thin wrappers, and the ones that return a string reserve the
 * input's size.
 */
#include "interchange/xml_text.hpp"

#include "base/unicode_text.hpp"

namespace zellix {

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

bool is_xml_character(char32_t c) noexcept
{
    if (c < 0x20) {
        return c == U'\t' || c == U'\n' || c == U'\r';
    }
    return c != 0xFFFE && c != 0xFFFF && c != text::replacement_char;
}

enum class Markup { none, text, attribute };

void append_escaped(std::string& out, std::string_view text, Markup markup)
{
    // Bytes that need no change pile up in a run and are copied in one append when a replacement
    // is due or the text ends. For "a<b" in text mode, "a" is copied, then "&lt;", then run is 2
    // and the tail copies "b".
    std::size_t run = 0; // start of the bytes not yet copied
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        std::string_view replacement;
        std::size_t next = pos + 1;
        // A byte of 0x80 or more starts a multibyte sequence: next_scalar decodes one scalar and
        // moves next past it, and a valid scalar simply stays in the run.
        if (byte >= 0x80) {
            next = pos;
            const char32_t c = text::next_scalar(text, next);
            if (is_xml_character(c)) {
                pos = next;
                continue;
            }
            // An invalid sequence decodes as U+FFFD too; a real U+FFFD is
            // rewritten as itself.
            replacement = replacement_utf8;
        } else if (byte == '&' && markup != Markup::none) {
            replacement = "&amp;";
        } else if (byte == '<' && markup != Markup::none) {
            replacement = "&lt;";
        } else if (byte == '>' && markup != Markup::none) {
            replacement = "&gt;";
        } else if (byte == '"' && markup == Markup::attribute) {
            replacement = "&quot;";
        } else if (!is_xml_character(byte)) {
            replacement = replacement_utf8;
        } else {
            pos = next;
            continue;
        }
        out.append(text.substr(run, pos - run));
        out.append(replacement);
        pos = next;
        run = next;
    }
    // Copies the final run, which is the whole input when nothing needed replacing.
    out.append(text.substr(run));
}

} // namespace

void append_xml_text(std::string& out, std::string_view text) { append_escaped(out, text, Markup::text); }

void append_xml_attribute(std::string& out, std::string_view text) { append_escaped(out, text, Markup::attribute); }

std::string xml_safe_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, Markup::none);
    return out;
}

std::string xml_escape_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_xml_text(out, text);
    return out;
}

std::string xml_escape_attribute(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_xml_attribute(out, text);
    return out;
}

} // namespace zellix
