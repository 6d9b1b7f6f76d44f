/*
 * Makes texts comparable and splits them into words and byte trigrams for indexing and querying.
 * ASCII input takes a fast path; other input goes through ICU: case fold, NFKD, dropping
 * non-spacing marks, a second fold, then NFC. Words are found by decoding UTF-8 one code point at
 * a time. Token and gram lists come back sorted and deduplicated, so each key is indexed once per
 * entry.
 */
#include "varo_search/search_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>

namespace varo_ui::search::provider {
namespace {

bool is_ascii(std::string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_ascii_word_byte(unsigned char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The code point at `start` and its length in bytes; an invalid sequence is
// one byte read as U+FFFD.
std::pair<UChar32, std::size_t> code_point_at(std::string_view text, std::size_t start) noexcept
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + start);
    // At most four bytes, the longest UTF-8 sequence, and never past the text's end.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size() - start, 4));
    int32_t index = 0;
    UChar32 code_point = 0;
    U8_NEXT(bytes, index, length, code_point);
    // U8_NEXT reports an ill-formed sequence as a negative code point; stepping one byte resumes
    // decoding at the next byte.
    if (code_point < 0) {
        return {0xFFFD, 1};
    }
    return {code_point, static_cast<std::size_t>(index)};
}

bool is_word_code_point(UChar32 code_point) noexcept
{
    // In ASCII only 0-9, a-z and A-Z join words, so spaces, punctuation and underscores separate
    // them.
    if (code_point < 0x80) {
        return is_ascii_word_byte(static_cast<unsigned char>(code_point));
    }
    // Past ASCII, any letter, mark or number category counts, so accented and non-Latin letters
    // stay inside words.
    return (U_GET_GC_MASK(code_point) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Calls `word` with each word of the text, in order.
template <typename Visit>
void for_each_word(std::string_view text, Visit&& word)
{
    std::size_t position = 0;
    std::size_t word_start = std::string_view::npos;
    while (position < text.size()) {
        const auto [code_point, length] = code_point_at(text, position);
        const bool inside = is_word_code_point(code_point);
        // For example "ab, c" yields "ab" at the comma and "c" after the loop.
        if (inside && word_start == std::string_view::npos) {
            word_start = position;
        } else if (!inside && word_start != std::string_view::npos) {
            word(text.substr(word_start, position - word_start));
            word_start = std::string_view::npos;
        }
        position += length;
    }
    if (word_start != std::string_view::npos) {
        word(text.substr(word_start));
    }
}

// Sorting then unique leaves each value once, e.g. {7, 3, 7} becomes {3, 7}.
template <typename T>
void sort_unique(std::vector<T>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

std::string normalize_search_text(std::string_view text)
{
    // ASCII has no decompositions or non-spacing marks, so lowering A-Z is all the work.
    if (is_ascii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    // Without the ICU normalizers the text is returned unchanged, and matching then compares raw
    // bytes.
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    // ICU sizes are int32_t, so only the first INT32_MAX bytes are read.
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString decomposed = decompose->normalize(folded, status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 code_point = decomposed.char32At(i);
        // Non-spacing marks split off by NFKD are dropped, e.g. "é" decomposes to "e" plus a
        // combining acute, and only "e" is kept.
        if (u_charType(code_point) != U_NON_SPACING_MARK) {
            stripped.append(code_point);
        }
        // char32At returns a whole supplementary code point at a surrogate pair, and U16_LENGTH
        // then steps two units.
        i += U16_LENGTH(code_point);
    }
    // Case folding of a decomposed letter can yield upper-case again (rare
    // compatibility forms); a second fold settles it.
    stripped.foldCase(U_FOLD_CASE_DEFAULT);
    // NFC recomposes what is left, so texts that differ only in form give identical bytes.
    const icu::UnicodeString composed = compose->normalize(stripped, status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    std::string out;
    composed.toUTF8String(out);
    return out;
}

std::vector<std::string> text_tokens(std::string_view normalized)
{
    std::vector<std::string> tokens;
    for_each_word(normalized, [&](std::string_view word) { tokens.emplace_back(word); });
    sort_unique(tokens);
    return tokens;
}

std::vector<std::uint32_t> word_grams(std::string_view word)
{
    std::vector<std::uint32_t> grams;
    // Written as i + 3 <= size so words shorter than three bytes yield no grams instead of
    // underflowing; "abcd" gives grams at i = 0 and 1.
    for (std::size_t i = 0; i + 3 <= word.size(); ++i) {
        // The first byte goes lowest, e.g. "abc" packs as 'a' | 'b' << 8 | 'c' << 16; the pair
        // search in queries relies on this layout.
        grams.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(word[i]))
                        | static_cast<std::uint32_t>(static_cast<unsigned char>(word[i + 1])) << 8
                        | static_cast<std::uint32_t>(static_cast<unsigned char>(word[i + 2])) << 16);
    }
    return grams;
}

std::vector<std::uint32_t> text_grams(std::string_view normalized)
{
    std::vector<std::uint32_t> grams;
    // Grams are taken per word, so none spans a word break.
    for_each_word(normalized, [&](std::string_view word) {
        const std::vector<std::uint32_t> of_word = word_grams(word);
        grams.insert(grams.end(), of_word.begin(), of_word.end());
    });
    sort_unique(grams);
    return grams;
}

} // namespace varo_ui::search::provider
