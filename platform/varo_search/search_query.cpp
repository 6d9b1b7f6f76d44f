#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "varo_search/search_catalog.hpp"
#include "varo_search/search_text.hpp"

namespace varo_ui::search::provider {
namespace {

// How well an entry matches a query word; an entry ranks by its worst word.
constexpr std::uint8_t exact_word = 0;
constexpr std::uint8_t word_prefix = 1;
constexpr std::uint8_t inside_word = 2;
constexpr std::uint8_t no_match = 3;

// The shortest posting list among the word's trigrams: every entry holding
// the word is in it. Null when some trigram is in no entry at all.
const std::vector<EntrySlot>* gram_candidates(const SearchIndex& index, std::string_view word)
{
    const std::vector<EntrySlot>* shortest = nullptr;
    for (const std::uint32_t gram : word_grams(word)) {
        const auto found = index.grams.lists_by_key.find(gram);
        if (found == index.grams.lists_by_key.end()) {
            return nullptr;
        }
        const std::vector<EntrySlot>& slots = index.grams.lists[found->second].slots;
        if (shortest == nullptr || slots.size() < shortest->size()) {
            shortest = &slots;
        }
    }
    return shortest;
}

// Entries holding the two-byte word inside a longer word: those listed under
// a trigram that starts or ends with it.
template <typename Visit>
void for_each_pair_candidate(const SearchIndex& index, std::string_view word, Visit&& visit)
{
    const std::uint32_t pair = static_cast<std::uint32_t>(static_cast<unsigned char>(word[0]))
                               | static_cast<std::uint32_t>(static_cast<unsigned char>(word[1])) << 8;
    for (const auto& [gram, list] : index.grams.lists_by_key) {
        if ((gram & 0xFFFF) == pair || (gram >> 8) == pair) {
            std::for_each(index.grams.lists[list].slots.begin(), index.grams.lists[list].slots.end(), visit);
        }
    }
}

// Lowers `best` for every entry that matches the word, among those that
// `rank` has not ruled out already. Matches inside words are not looked for
// once `enough` entries matched as words or prefixes: they would rank after
// all of those.
void match_word(const SearchIndex& index, const std::string& word, const std::vector<std::uint8_t>& rank,
                std::vector<std::uint8_t>& best, std::size_t enough)
{
    std::size_t matched = 0;
    const auto& words = index.tokens.lists_by_key;
    for (auto it = words.lower_bound(word); it != words.end() && it->first.starts_with(word); ++it) {
        const std::uint8_t how = it->first.size() == word.size() ? exact_word : word_prefix;
        for (const EntrySlot slot : index.tokens.lists[it->second].slots) {
            matched += best[slot] == no_match ? 1 : 0;
            best[slot] = std::min(best[slot], how);
        }
    }
    if (matched >= enough) {
        return;
    }
    const auto inside = [&](EntrySlot slot) {
        if (best[slot] == no_match && rank[slot] != no_match && index.entries[slot].live
            && index.entries[slot].normalized.find(word) != std::string::npos) {
            best[slot] = inside_word;
        }
    };
    if (word.size() >= 3) {
        if (const std::vector<EntrySlot>* candidates = gram_candidates(index, word)) {
            std::for_each(candidates->begin(), candidates->end(), inside);
        }
    } else if (word.size() == 2) {
        for_each_pair_candidate(index, word, inside);
    } else {
        // One byte: look through every entry's text.
        for (EntrySlot slot = 0; slot < index.entries.size(); ++slot) {
            inside(slot);
        }
    }
}

} // namespace

std::vector<EntrySlot> ranked_matches(const SearchIndex& index, std::string_view query, std::size_t needed, bool& more)
{
    more = false;
    std::vector<std::string> words = text_tokens(normalize_search_text(query));
    if (words.empty()) {
        return {};
    }
    // Longest words first: they rule out the most entries, and shorter ones
    // then look only through what is left.
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const std::size_t enough = words.size() == 1 ? needed + 1 : std::numeric_limits<std::size_t>::max();
    const std::size_t slot_count = index.entries.size();
    std::vector<std::uint8_t> rank(slot_count, exact_word);
    std::vector<std::uint8_t> best(slot_count);
    for (const std::string& word : words) {
        std::fill(best.begin(), best.end(), no_match);
        match_word(index, word, rank, best, enough);
        for (std::size_t slot = 0; slot < slot_count; ++slot) {
            rank[slot] = std::max(rank[slot], best[slot]);
        }
    }

    using Ranked = std::tuple<std::uint8_t, std::uint64_t, EntrySlot>;
    std::vector<Ranked> matches;
    for (EntrySlot slot = 0; slot < slot_count; ++slot) {
        if (rank[slot] != no_match && index.entries[slot].live) {
            matches.emplace_back(rank[slot], index.entries[slot].sequence, slot);
        }
    }
    if (matches.size() > needed) {
        more = true;
        std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(needed), matches.end());
        matches.resize(needed);
    } else {
        std::sort(matches.begin(), matches.end());
    }
    std::vector<EntrySlot> slots;
    slots.reserve(matches.size());
    for (const Ranked& match : matches) {
        slots.push_back(std::get<2>(match));
    }
    return slots;
}

} // namespace varo_ui::search::provider
