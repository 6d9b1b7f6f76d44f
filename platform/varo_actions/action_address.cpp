/*
 * Encodes an action address as one line of text and reads it back. Both parts are escaped as %XX
 * and joined by '#'. Because escaping removes every bare '#' from the parts, decode can split at
 * the first one. Decode then reverses the escaping and rejects any text that encode could not have
 * written.
 */
#include "varo_actions/action_address.hpp"

#include "hex_digit/hex_digit.hpp"

namespace varo_actions {
namespace {

constexpr char separator = '#';
constexpr char hex_digits[] = "0123456789ABCDEF";

bool needs_escape(unsigned char c) noexcept
{
    // '%' is escaped so escapes stay unambiguous, and '#' so the split stays unique. Control bytes
    // are escaped to keep the text on one line. Bytes 0x80 and above pass through.
    return c == '%' || c == separator || c < 0x20 || c == 0x7F;
}

void append_escaped(std::string& out, std::string_view part)
{
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (needs_escape(byte)) {
            out += '%';
            // The high nibble is written first. Example: '#' (0x23) becomes "%23".
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0x0F];
        } else {
            out += c;
        }
    }
}

std::optional<std::string> unescape(std::string_view part)
{
    std::string out;
    out.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        const auto byte = static_cast<unsigned char>(part[i]);
        if (byte == '%') {
            // An escape needs two more characters. Example: a trailing "%4" is rejected.
            if (i + 2 >= part.size()) {
                return std::nullopt;
            }
            const int high = hex_digit::value(part[i + 1]);
            const int low = hex_digit::value(part[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (needs_escape(byte)) {
            return std::nullopt; // encode never leaves these bare
        } else {
            out += part[i];
        }
    }
    return out;
}

} // namespace

std::string ActionAddress::encode() const
{
    std::string text;
    // Escapes can grow the text past this reserve, which only covers the unescaped size.
    text.reserve(resource_id.size() + verb.size() + 1);
    append_escaped(text, resource_id);
    text += separator;
    append_escaped(text, verb);
    return text;
}

std::optional<ActionAddress> ActionAddress::decode(std::string_view text)
{
    // The split is at the first '#'. A second bare '#' lands in the verb part, and unescape
    // rejects it.
    const auto split = text.find(separator);
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> resource_id = unescape(text.substr(0, split));
    std::optional<std::string> verb = unescape(text.substr(split + 1));
    if (!resource_id || !verb) {
        return std::nullopt;
    }
    return ActionAddress{std::move(*resource_id), std::move(*verb)};
}

} // namespace varo_actions
