/*
 * Text forms and ordering of the document's identifiers: actor ids as hex, object ids as
 * counter@actor or _root, and change hashes as 64 hex digits. Hex is written in lower case through
 * one shared helper and read in pairs of digits, high digit first. Actor ids keep short byte
 * strings inline and longer ones on the heap.
 */
#include "automerge/types.hpp"

#include "hex_digit/hex_digit.hpp"

#include <charconv>
#include <random>

namespace automerge {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Each byte becomes two lower-case digits, high nibble first.
void append_hex(std::string& out, std::span<const std::uint8_t> bytes)
{
    for (auto b : bytes) {
        out.push_back(hex_digits[b >> 4]);
        out.push_back(hex_digits[b & 0x0f]);
    }
}

// Odd length or any non-hex digit fails; out is cleared first, so a failure may leave it partly
// filled.
bool parse_hex(std::string_view hex, std::vector<std::uint8_t>& out)
{
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hex_digit::value(hex[i]);
        const int lo = hex_digit::value(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

} // namespace

ActorId::ActorId(std::span<const std::uint8_t> bytes)
{
    assign(bytes);
}

void ActorId::assign(std::span<const std::uint8_t> bytes)
{
    // Short ids go to the inline array and drop any earlier heap buffer; longer ones get a fresh
    // heap buffer.
    size_ = static_cast<std::uint32_t>(bytes.size());
    if (bytes.size() <= inline_capacity) {
        heap_.reset();
        if (!bytes.empty()) {
            std::memcpy(inline_.data(), bytes.data(), bytes.size());
        }
    } else {
        heap_ = std::make_unique<std::uint8_t[]>(bytes.size());
        std::memcpy(heap_.get(), bytes.data(), bytes.size());
    }
}

ActorId ActorId::random()
{
    // Sixteen bytes come from std::random_device, four per 32-bit draw, low byte first.
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t r = device();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
        }
    }
    return ActorId(bytes);
}

Result<ActorId> ActorId::from_hex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    if (!parse_hex(hex, bytes)) {
        return Error{ErrorCode::invalid_actor, "actor id is not an even number of hex digits"};
    }
    return ActorId(bytes);
}

std::string ActorId::to_hex() const
{
    std::string out;
    out.reserve(size_ * 2);
    append_hex(out, bytes());
    return out;
}

// Compares the shared prefix bytewise, then puts the shorter id first, so the bytes 01 sort before
// 01 00. memcmp is skipped when either id is empty.
std::strong_ordering operator<=>(const ActorId& a, const ActorId& b)
{
    const auto x = a.bytes();
    const auto y = b.bytes();
    const std::size_t n = std::min(x.size(), y.size());
    const int c = n == 0 ? 0 : std::memcmp(x.data(), y.data(), n);
    if (c != 0) {
        return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return x.size() <=> y.size();
}

std::string ObjId::to_string() const
{
    if (is_root()) {
        return "_root";
    }
    std::array<char, 24> buf{};
    // 24 chars hold any 64-bit counter in decimal.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), counter);
    std::string out(buf.data(), end);
    out.push_back('@');
    append_hex(out, actor.bytes());
    return out;
}

Result<ObjId> ObjId::parse(std::string_view text)
{
    if (text == "_root") {
        return ObjId::root();
    }
    const auto at = text.find('@');
    // An '@' is required, after at least one character of counter.
    if (at == std::string_view::npos || at == 0) {
        return Error{ErrorCode::invalid_obj_id, "object id must read counter@actor"};
    }
    std::uint64_t counter = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + at, counter);
    // The counter must be decimal, fill the whole part before '@', fit 64 bits and be nonzero.
    if (ec != std::errc{} || end != text.data() + at || counter == 0) {
        return Error{ErrorCode::invalid_obj_id, "object id has an invalid counter"};
    }
    auto actor = ActorId::from_hex(text.substr(at + 1));
    // An actor part that is not hex, or that yields no bytes, is rejected.
    if (!actor || actor->empty()) {
        return Error{ErrorCode::invalid_obj_id, "object id has an invalid actor"};
    }
    return ObjId{counter, std::move(*actor)};
}

std::string ChangeHash::to_hex() const
{
    std::string out;
    out.reserve(64);
    append_hex(out, bytes);
    return out;
}

Result<ChangeHash> ChangeHash::from_hex(std::string_view hex)
{
    std::vector<std::uint8_t> raw;
    // Exactly 64 digits, so raw holds the 32 bytes copied below.
    if (hex.size() != 64 || !parse_hex(hex, raw)) {
        return Error{ErrorCode::parse, "a change hash is 64 hex digits"};
    }
    ChangeHash h;
    std::memcpy(h.bytes.data(), raw.data(), 32);
    return h;
}

std::string_view to_string(ObjType type)
{
    switch (type) {
    case ObjType::map:
        return "map";
    case ObjType::list:
        return "list";
    case ObjType::text:
        return "text";
    case ObjType::table:
        return "table";
    }
    // Reached only for a value outside the enum's four.
    return "map";
}

} // namespace automerge
