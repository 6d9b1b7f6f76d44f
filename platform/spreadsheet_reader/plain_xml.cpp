/*
 * A fast XML reader for a plain subset. It gives the handler the same events the expat reader
 * would, and declines anything outside the subset so the caller can fall back to expat. The subset
 * is UTF-8 text with an optional declaration, elements with quoted attributes, and the five named
 * and numeric character references. Comments, DOCTYPE, CDATA, processing instructions, carriage
 * returns, non-ASCII names and oversized tokens all decline. PlainReader takes input in chunks:
 * feed carries an unfinished token over, and step splits input into text runs and tags, which pass
 * through start_element and end_element. After one decline, every later feed returns false.
 */
#include "spreadsheet_reader/plain_xml.hpp"

#include "spreadsheet_reader/utf8_append.hpp"

#include <string>
#include <vector>

namespace spreadsheet_reader::detail {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_name_start(unsigned char c)
{
    // ASCII letters by folding case with bit 0x20, plus '_' and ':'. No byte of 0x80 or above is a
    // name character, so non-ASCII names decline.
    const unsigned char lower = c | 0x20;
    return (lower >= 'a' && lower <= 'z') || c == '_' || c == ':';
}

bool is_name_char(unsigned char c)
{
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The blanks that read the same everywhere: a carriage return is turned
// into a line feed by XML, and declines instead.
bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The length of the UTF-8 sequence of one XML character at the start of
// `s`; 0 when it is not one (malformed, a surrogate, U+FFFE or U+FFFF).
std::size_t utf8_char_length(std::string_view s)
{
    // A byte past the end reads as 0, which fails the continuation test. As a result, a sequence
    // cut off by the end of `s` gives 0.
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const auto follows = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    const unsigned lead = byte(0);
    // Lead bytes C0, C1 and F5 and above never start a valid sequence and fall through to 0. For
    // example, "é" as C3 A9 gives 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return follows(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(1);
        // Rejects overlong forms after E0, surrogates after ED, and the sequences for U+FFFE and
        // U+FFFF.
        const bool ok = follows(1) && follows(2) && (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second < 0xA0) &&
                        !(lead == 0xEF && second == 0xBF && byte(2) >= 0xBE);
        return ok ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(1);
        // Rejects overlong forms after F0 and code points above U+10FFFF after F4.
        const bool ok = follows(1) && follows(2) && follows(3) && (lead != 0xF0 || second >= 0x90) &&
                        (lead != 0xF4 || second < 0x90);
        return ok ? 4 : 0;
    }
    return 0;
}

bool is_xml_char(std::uint32_t c)
{
    // The Char range of XML 1.0: tab, line feed, carriage return, and everything else up to
    // U+10FFFF except other controls, surrogates, U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes the reference at the start of `s` ("&amp;", "&#10;", "&#x41;")
// onto `out`; the bytes it took, or 0 when it is not one of those.
std::size_t decode_reference(std::string_view s, std::string& out)
{
    const std::size_t semicolon = s.find(';');
    // `s` starts at '&'. A semicolon before index 2 means "&;" with an empty body. An unknown
    // name, such as an HTML entity, also returns 0 and so declines.
    if (semicolon == npos || semicolon < 2) {
        return 0;
    }
    const std::string_view body = s.substr(1, semicolon - 1);
    static constexpr std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [name, c] : named) {
        if (body == name) {
            out.push_back(c);
            return semicolon + 1;
        }
    }
    if (body[0] != '#' || body.size() < 2) {
        return 0;
    }
    // Only a lowercase 'x' marks hex, so "&#X41;" declines.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    std::uint32_t value = 0;
    for (const char d : digits) {
        std::uint32_t digit = 0;
        if (d >= '0' && d <= '9') {
            digit = static_cast<std::uint32_t>(d - '0');
        } else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f') {
            digit = static_cast<std::uint32_t>((d | 0x20) - 'a' + 10);
        } else {
            return 0;
        }
        value = value * (hex ? 16 : 10) + digit;
        // Checked after each digit, so a long string of digits stops before the value can wrap.
        if (value > 0x10FFFF) {
            return 0;
        }
    }
    // References to characters XML forbids, such as "&#0;" or "&#xFFFE;", decline.
    if (!is_xml_char(value)) {
        return 0;
    }
    append_utf8(out, value);
    return semicolon + 1;
}

// Appends the text of `s` (character data or an attribute's value, whole)
// to `out`, decoding its references; false when it is not plain: a '<', a
// malformed reference or character, a control character other than the
// allowed blanks, or "]]>" in character data.
bool decode_text(std::string_view s, bool attribute, std::string& out)
{
    std::size_t i = 0;
    while (i < s.size()) {
        // Copies runs of printable ASCII in one append; every other byte is handled on its own
        // below.
        std::size_t plain = i;
        while (plain < s.size()) {
            const auto c = static_cast<unsigned char>(s[plain]);
            if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == ']') {
                break;
            }
            ++plain;
        }
        out.append(s.data() + i, plain - i);
        i = plain;
        if (i == s.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '&') {
            const std::size_t used = decode_reference(s.substr(i), out);
            if (used == 0) {
                return false;
            }
            i += used;
        } else if (c == ']') {
            // In an attribute value "]]>" is ordinary text; in character data it is forbidden.
            if (!attribute && s.substr(i, 3) == "]]>") {
                return false;
            }
            out.push_back(']');
            ++i;
        } else if (c >= 0x80) {
            const std::size_t n = utf8_char_length(s.substr(i));
            if (n == 0) {
                return false;
            }
            out.append(s.data() + i, n);
            i += n;
        } else if (!attribute && (c == '\n' || c == '\t')) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else {
            return false; // '<', a carriage return, or a blank an attribute would turn into a space
        }
    }
    return true;
}

class PlainReader {
public:
    PlainReader(const Limits& limits, XmlHandler& handler) : limits_(limits), handler_(handler) {}

    bool feed(std::string_view chunk, bool last)
    {
        if (declined_) {
            return false;
        }
        std::string_view b = chunk;
        // A leftover unfinished token is joined with the new chunk so that it is parsed whole.
        if (!carry_.empty()) {
            carry_.append(chunk);
            b = carry_;
        }
        std::size_t pos = 0;
        while (pos < b.size()) {
            // Each step returns the bytes consumed: 0 when the token needs more input, npos to
            // decline.
            const std::size_t used = step(b.substr(pos), last);
            // A token past the limit is refused by expat, or read by it
            // only because it took the token in several pieces.
            if (used == npos || (used != 0 && used > limits_.max_xml_token_bytes)) {
                return decline();
            }
            if (used == 0) {
                // The rest waits in carry_ for the next chunk.
                break;
            }
            pos += used;
        }
        if (last) {
            // At the end, every byte must be consumed and the root element closed, so an empty
            // document or one cut off inside an element declines.
            return pos == b.size() && where_ == Where::epilog ? true : decline();
        }
        // An unfinished tail longer than any accepted token can never become one.
        if (b.size() - pos > limits_.max_xml_token_bytes) {
            return decline();
        }
        // When carry_ itself was parsed, the consumed prefix is erased in place; otherwise b
        // points into the caller's chunk, whose tail must be copied before the chunk goes away.
        if (b.data() == carry_.data()) {
            carry_.erase(0, pos);
        } else {
            carry_.assign(b.substr(pos));
        }
        return true;
    }

private:
    enum class Where { start, prolog, root, epilog };
    static constexpr std::size_t max_attributes = 64;

    bool decline()
    {
        declined_ = true;
        return false;
    }

    // Takes the token at the start of `s`: the bytes it took, 0 when it
    // runs past the end of `s`, npos to decline.
    std::size_t step(std::string_view s, bool last)
    {
        // `s` is never empty here, since feed calls step only while bytes remain.
        if (s[0] == '<') {
            return tag(s);
        }
        const std::size_t lt = s.find('<');
        // A text run with no '<' yet may continue in the next chunk; on the last call it runs to
        // the end of the input.
        if (lt == npos && !last) {
            return 0;
        }
        const std::string_view run = s.substr(0, lt);
        // Outside the root only blanks may appear. After the first such run a declaration is no
        // longer accepted.
        if (where_ != Where::root) {
            for (const char c : run) {
                if (!is_blank(static_cast<unsigned char>(c))) {
                    return npos;
                }
            }
            if (where_ == Where::start) {
                where_ = Where::prolog;
            }
            return run.size();
        }
        text_.clear();
        // Because an unfinished run waits in carry_, each run of character data is decoded and
        // delivered in a single text() call.
        if (!decode_text(run, false, text_)) {
            return npos;
        }
        if (!text_.empty() && !handler_.text(text_)) {
            return npos;
        }
        return run.size();
    }

    std::size_t tag(std::string_view s)
    {
        if (s.size() < 2) {
            return 0;
        }
        if (s[1] == '?') {
            return declaration(s);
        }
        if (s[1] == '!') {
            // Comments, CDATA sections and DOCTYPE all decline.
            return npos;
        }
        if (s[1] == '/') {
            return end_tag(s);
        }
        return start_tag(s);
    }

    // The bytes of a name at `at`; 0 when none starts there, npos when it
    // runs past the end.
    static std::size_t name_length(std::string_view s, std::size_t at)
    {
        if (at >= s.size()) {
            return npos;
        }
        if (!is_name_start(static_cast<unsigned char>(s[at]))) {
            return 0;
        }
        std::size_t end = at + 1;
        while (end < s.size() && is_name_char(static_cast<unsigned char>(s[end]))) {
            ++end;
        }
        // A name reaching the end of the buffer might continue in the next chunk, so it counts as
        // unfinished: "<row" at the end of a chunk gives npos here and 0 from the caller.
        return end == s.size() ? npos : end - at;
    }

    static std::size_t skip_blanks(std::string_view s, std::size_t at)
    {
        while (at < s.size() && is_blank(static_cast<unsigned char>(s[at]))) {
            ++at;
        }
        return at;
    }

    // "<?xml version="1.0" encoding="UTF-8" standalone="yes"?>" at the very
    // start, its encoding and standalone parts optional.
    std::size_t declaration(std::string_view s)
    {
        // The declaration is only allowed before any other byte, blanks included.
        if (where_ != Where::start) {
            return npos;
        }
        const std::size_t close = s.find("?>");
        if (close == npos) {
            // Waits for "?>" only up to 512 bytes, then declines.
            return s.size() > 512 ? npos : 0;
        }
        std::string_view rest = s.substr(0, close);
        // "<?xml" must be followed by a blank, so "<?xml-stylesheet" or a bare "<?xml?>" declines.
        if (!rest.starts_with("<?xml") || rest.size() == 5 || !is_blank(static_cast<unsigned char>(rest[5]))) {
            return npos;
        }
        rest.remove_prefix(5);
        // Reads a blank-led name = "value" from the front of rest, and consumes it only when it is
        // present and accepted.
        const auto pseudo_attribute = [&](std::string_view name, auto accept) {
            const std::size_t blanks = skip_blanks(rest, 0);
            if (blanks == 0 || !rest.substr(blanks).starts_with(name)) {
                return false;
            }
            std::size_t at = skip_blanks(rest, blanks + name.size());
            if (at >= rest.size() || rest[at] != '=') {
                return false;
            }
            at = skip_blanks(rest, at + 1);
            if (at >= rest.size() || (rest[at] != '"' && rest[at] != '\'')) {
                return false;
            }
            const std::size_t end = rest.find(rest[at], at + 1);
            if (end == npos || !accept(rest.substr(at + 1, end - at - 1))) {
                return false;
            }
            rest.remove_prefix(end + 1);
            return true;
        };
        // The version is required and must be exactly 1.0.
        if (!pseudo_attribute("version", [](std::string_view v) { return v == "1.0"; })) {
            return npos;
        }
        (void)pseudo_attribute("encoding", [](std::string_view v) {
            // When present, the encoding must be UTF-8 in any letter case. Any other value is not
            // consumed, so the leftover text fails the check below.
            return v.size() == 5 && (v[0] | 0x20) == 'u' && (v[1] | 0x20) == 't' && (v[2] | 0x20) == 'f' &&
                   v[3] == '-' && v[4] == '8';
        });
        (void)pseudo_attribute("standalone", [](std::string_view v) { return v == "yes" || v == "no"; });
        // Only blanks may remain before "?>".
        if (skip_blanks(rest, 0) != rest.size()) {
            return npos;
        }
        where_ = Where::prolog;
        return close + 2;
    }

    std::size_t start_tag(std::string_view s)
    {
        if (where_ == Where::epilog) {
            return npos;
        }
        const std::size_t name_end = name_length(s, 1);
        if (name_end == 0 || name_end == npos) {
            // A tag that does not start with a name declines, and a name reaching the end of the
            // buffer waits for more input.
            return name_end == 0 ? npos : 0;
        }
        const std::string_view name = s.substr(1, name_end);
        std::size_t at = 1 + name_end;
        std::size_t count = 0;
        bool empty = false;
        for (;;) {
            const std::size_t after = skip_blanks(s, at);
            if (after >= s.size()) {
                return 0;
            }
            if (s[after] == '>') {
                at = after + 1;
                break;
            }
            if (s[after] == '/') {
                if (after + 1 >= s.size()) {
                    return 0;
                }
                if (s[after + 1] != '>') {
                    return npos;
                }
                at = after + 2;
                empty = true;
                break;
            }
            if (after == at || count == max_attributes) {
                // Attributes are set apart by blanks. Beyond a few dozen,
                // each checked against the others would cost their square:
                // expat takes such a tag.
                return npos;
            }
            const std::size_t attribute_length = name_length(s, after);
            if (attribute_length == 0 || attribute_length == npos) {
                return attribute_length == 0 ? npos : 0;
            }
            const std::string_view attribute = s.substr(after, attribute_length);
            std::size_t eq = skip_blanks(s, after + attribute_length);
            if (eq >= s.size()) {
                return 0;
            }
            if (s[eq] != '=') {
                return npos;
            }
            const std::size_t quote = skip_blanks(s, eq + 1);
            if (quote >= s.size()) {
                return 0;
            }
            if (s[quote] != '"' && s[quote] != '\'') {
                return npos;
            }
            // A '>' inside a quoted value does not end the tag, because the closing quote is
            // searched for first.
            const std::size_t close = s.find(s[quote], quote + 1);
            if (close == npos) {
                return 0;
            }
            // texts_ only grows, so its strings keep their buffers from tag to tag.
            if (2 * count + 2 > texts_.size()) {
                texts_.resize(2 * count + 2);
            }
            // Duplicate attribute names decline.
            for (std::size_t i = 0; i < count; ++i) {
                if (texts_[2 * i] == attribute) {
                    return npos;
                }
            }
            texts_[2 * count].assign(attribute);
            std::string& value = texts_[2 * count + 1];
            value.clear();
            if (!decode_text(s.substr(quote + 1, close - quote - 1), true, value)) {
                return npos;
            }
            ++count;
            at = close + 1;
        }
        // Pointers are taken only after every value is stored, since resizing texts_ above may
        // move the strings and change their c_str().
        pointers_.clear();
        for (std::size_t i = 0; i < 2 * count; ++i) {
            pointers_.push_back(texts_[i].c_str());
        }
        pointers_.push_back(nullptr);
        if (!start_element(name, pointers_.data())) {
            return npos;
        }
        // An empty-element tag gives a start and an end event back to back and is never recorded
        // in open_.
        if (empty) {
            if (!end_element(name)) {
                return npos;
            }
        } else {
            if (open_.size() <= depth_) {
                open_.resize(depth_ + 1);
            }
            // start_element has already raised depth_, so this element's name goes at depth_ - 1.
            open_[depth_ - 1].assign(name);
        }
        return at;
    }

    std::size_t end_tag(std::string_view s)
    {
        // An end tag outside the root, with no open element, declines.
        if (where_ != Where::root) {
            return npos;
        }
        const std::size_t name_end = name_length(s, 2);
        if (name_end == 0 || name_end == npos) {
            return name_end == 0 ? npos : 0;
        }
        const std::string_view name = s.substr(2, name_end);
        const std::size_t close = skip_blanks(s, 2 + name_end);
        if (close >= s.size()) {
            return 0;
        }
        // The name must match the innermost open element byte for byte.
        if (s[close] != '>' || name != open_[depth_ - 1]) {
            return npos;
        }
        return end_element(name) ? close + 1 : npos;
    }

    // The element's events as the expat reader gives them.
    bool start_element(std::string_view name, const char** attributes)
    {
        // Depth rises before the limit check; end_element leaves the scope and lowers it again.
        if (++depth_ > limits_.max_xml_depth) {
            return false;
        }
        bool prefixed = false;
        // The tag's attributes are given to the namespace scope for this depth first, so its own
        // declarations apply to its own name and attributes.
        if (!scope_.enter(attributes, depth_, prefixed)) {
            return false;
        }
        const auto element = scope_.resolve(name, true);
        // attributes_resolve runs only when enter sets `prefixed`.
        if (!element || (prefixed && !attributes_resolve(scope_, attributes))) {
            return false;
        }
        // The first element moves the reader into the root; from then on, text is delivered
        // instead of being checked for blanks.
        where_ = Where::root;
        return static_cast<bool>(handler_.start(*element, XmlAttributes(attributes, scope_)));
    }

    bool end_element(std::string_view name)
    {
        const auto element = scope_.resolve(name, true);
        if (!element || !handler_.end(*element)) {
            return false;
        }
        // The scope entered at this depth is left before depth_ drops.
        scope_.leave(depth_);
        if (--depth_ == 0) {
            // Closing the root moves to the epilog, where only blanks may follow.
            where_ = Where::epilog;
        }
        return true;
    }

    const Limits& limits_;
    XmlHandler& handler_;
    NamespaceScope scope_;
    Where where_ = Where::start;
    std::uint32_t depth_ = 0;
    bool declined_ = false;
    // The unfinished tail of the input, at most max_xml_token_bytes long between feeds.
    std::string carry_;
    // Reused buffer for decoded character data.
    std::string text_;
    std::vector<std::string> texts_;      // the names and values of one tag's attributes
    std::vector<const char*> pointers_;   // the same, for the handler, ending in null
    std::vector<std::string> open_;       // the names of the open elements, outermost first
};

} // namespace

bool parse_plain_xml_entry(ZipArchive& archive, std::uint64_t index, const Limits& limits, XmlHandler& handler)
{
    // The archive's inflated-byte total is restored after a decline, so the bytes this attempt
    // inflated do not stay in it.
    const std::uint64_t inflated = archive.inflated_total();
    PlainReader reader(limits, handler);
    const Status read = archive.read(index, [&](std::span<const char> chunk) -> Status {
        if (!reader.feed(std::string_view(chunk.data(), chunk.size()), false)) {
            // Returning an error stops inflating as soon as the reader declines.
            return ReadError{"declined"};
        }
        return {};
    });
    // The final call checks that the document ended after its root element.
    if (read && reader.feed({}, true)) {
        return true;
    }
    archive.set_inflated_total(inflated);
    return false;
}

bool parse_plain_xml_text(std::string_view xml, const Limits& limits, XmlHandler& handler, std::size_t piece)
{
    PlainReader reader(limits, handler);
    // `piece` must be nonzero, or `at` would never advance. Each piece goes through the same carry
    // path that archive chunks take.
    for (std::size_t at = 0; at < xml.size(); at += piece) {
        if (!reader.feed(xml.substr(at, piece), false)) {
            return false;
        }
    }
    return reader.feed({}, true);
}

} // namespace spreadsheet_reader::detail
