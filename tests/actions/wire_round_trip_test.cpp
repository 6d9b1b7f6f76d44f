// Randomly built actions and operations with hostile texts and extreme
// numbers survive writing and reading unchanged.
#include "actions/action_json.hpp"
#include "actions/operation_json.hpp"
#include "actions/wire_reader.hpp"
#include "actions/wire_schema.hpp"
#include "base/unicode_text.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace zellix {
namespace {

// Fills every field of a generated action or operation from one seeded mt19937_64, so a failing
// iteration repeats under the same seed. fill is overloaded on the field's type, and fill_record
// reaches each member through wire::for_each_field.
class RandomFields {
public:
    explicit RandomFields(std::uint64_t seed) : rng_(seed) {}

    void fill(std::uint64_t& v) { v = pick_integer<std::uint64_t>(); }
    void fill(std::uint32_t& v) { v = pick_integer<std::uint32_t>(); }
    void fill(bool& v) { v = coin(); }

    // Builds zero to five pieces. Each is either a fixed fragment (quotation mark, reverse
    // solidus, text that looks like an escape or like JSON, control bytes, a NUL byte, multibyte
    // sequences) or one random code point encoded as UTF-8.
    void fill(std::string& v)
    {
        static constexpr std::array<std::string_view, 16> pieces{"\"", "\\", "\\u0000", "\n", "\r\t",
            std::string_view("\0", 1), "\x01\x08\x0c\x1f", "\x7f", "\xc3\xa9", "\xf0\x9d\x84\x9e",
            "\xe2\x80\xa8", "\xef\xbf\xbd", "{\"SetCell\":[]}", "null", "=SUM(A1:B2)", "/"};
        v.clear();
        const std::size_t count = below(6);
        for (std::size_t i = 0; i < count; ++i) {
            if (coin()) {
                v += pieces[below(pieces.size())];
            } else {
                // Any scalar value outside the surrogates.
                char32_t c = static_cast<char32_t>(below(0x110000));
                // An encoded surrogate is not valid UTF-8, and the writer replaces such bytes with
                // U+FFFD, so the text would not read back equal. Such code points become a space
                // instead.
                if (c >= 0xD800 && c <= 0xDFFF) {
                    c = 0x20;
                }
                text::append_utf8(v, c);
            }
        }
    }

    template <typename Enum>
        requires std::is_enum_v<Enum>
    void fill(Enum& v)
    {
        // Casts a random index below the number of names, which yields a named enumerator only
        // while the enumerators are numbered from zero without gaps.
        v = static_cast<Enum>(below(EnumNames<Enum>::names.size()));
    }

    template <typename T>
    void fill(std::optional<T>& v)
    {
        // About half the optionals stay empty, so both the null form and the present form get
        // written.
        if (coin()) {
            v.reset();
        } else {
            T value{};
            fill(value);
            v = std::move(value);
        }
    }

    template <typename Record>
    void fill(std::vector<Record>& v)
    {
        // Zero to three records, each filled member by member like a variant's own fields.
        v.resize(below(4));
        for (Record& record : v) {
            fill_record(record);
        }
    }

    template <typename Record>
    void fill_record(Record& record)
    {
        wire::for_each_field(record, [&](std::string_view, auto& member) { fill(member); });
    }

    template <typename Tagged>
    Tagged make(std::size_t index)
    {
        // make_variant default-constructs the alternative at index; its fields are then filled in
        // place through std::visit.
        Tagged tagged{wire::make_variant<typename Tagged::Variant>(index)};
        std::visit([&](auto& variant) { fill_record(variant); }, tagged.value);
        return tagged;
    }

private:
    bool coin() { return (rng_() & 1) != 0; }
    // n must be non-zero; the result lies in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

    template <typename T>
    T pick_integer()
    {
        // Equal odds of 0, the type's maximum, a value below 100, or a full 64-bit draw truncated
        // to T, so the range edges are hit often.
        switch (below(4)) {
        case 0: return 0;
        case 1: return std::numeric_limits<T>::max();
        case 2: return static_cast<T>(below(100));
        default: return static_cast<T>(rng_());
        }
    }

    std::mt19937_64 rng_;
};

TEST(WireRoundTrip, RandomActionsReadBackUnchanged)
{
    RandomFields random(20240611);
    for (int i = 0; i < 4800; ++i) {
        // Indices cycle through every action variant in turn, so each kind is generated
        // repeatedly.
        const auto action = random.make<ZellixAction>(static_cast<std::size_t>(i) % zellix_action_variant_count);
        const std::string text = write_action_json(action);
        const auto read = deserialize_action(text);
        ASSERT_TRUE(read.has_value()) << text << "\n" << describe_json_error(read.error());
        ASSERT_EQ(*read, action) << text;
        // Writing the read value must give the same bytes, so the writer's output depends only on
        // the value.
        ASSERT_EQ(write_action_json(*read), text);
        // The in-memory value is the same structure, whatever its member order.
        const nlohmann::json value = action_to_value(action);
        // nlohmann::json compares objects by content whatever their member order, so this checks
        // that action_to_value builds the same structure as the written text.
        ASSERT_EQ(value, nlohmann::json::parse(text)) << text;
        // dump() writes members in the value's own key order, which can differ from declared
        // order. The reader must still return the same action.
        const auto from_value = deserialize_action(value.dump());
        ASSERT_TRUE(from_value.has_value()) << value.dump();
        ASSERT_EQ(*from_value, action);
    }
}

TEST(WireRoundTrip, RandomOperationsReadBackUnchanged)
{
    RandomFields random(7);
    // The same checks for operations, except the value form.
    for (int i = 0; i < 1100; ++i) {
        const auto operation =
            random.make<ZellixOperation>(static_cast<std::size_t>(i) % zellix_operation_variant_count);
        const std::string text = write_operation_json(operation);
        const auto read = deserialize_operation(text);
        ASSERT_TRUE(read.has_value()) << text << "\n" << describe_json_error(read.error());
        ASSERT_EQ(*read, operation) << text;
        ASSERT_EQ(write_operation_json(*read), text);
    }
}

} // namespace
} // namespace zellix
