/*
 * Matches typed queries against palette entries. search_key normalises an entry once into its
 * label and a combined string. filter_entries normalises the query, splits it into words and keeps
 * the keys whose combined string holds every word as a substring. It then ranks those keys in
 * three groups by how the words sit in the label. Keys are built ahead of time, so filtering the
 * same list again normalises only the query.
 */
#include "varo_ui_widgets/command_filter.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "varo_search/search_text.hpp"

namespace varo_ui::widget::command_palette {
namespace {

using search::provider::normalize_search_text;

// The C-locale whitespace set, tested without any locale lookup.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // Example: "  open  file " gives "open" and "file"; a text of spaces only gives no words.
    while (at < text.size()) {
        while (at < text.size() && is_space(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && !is_space(text[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(text.substr(start, at - start));
        }
    }
    return words;
}

// Whether `word` occurs in `text` where a word of it starts (at the start,
// or after a byte that is not an ASCII letter or digit).
bool starts_a_word(std::string_view text, std::string_view word)
{
    // Only lowercase ASCII letters and digits count, since labels are normalised; any other byte,
    // including those of non-ASCII characters, counts as a word boundary.
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    // Every occurrence is tried: for "open" in "reopen open", the one at 2 follows 'e', and the
    // one at 7 follows a space and matches.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (at == 0 || !alnum(text[at - 1])) {
            return true;
        }
    }
    return false;
}

} // namespace

SearchKey search_key(const CommandEntry& entry)
{
    SearchKey key;
    key.label = normalize_search_text(entry.label);
    // Words hold no spaces, so the single spaces stop a word from matching across two parts, e.g.
    // label "re" and verb "start" do not match "restart".
    key.all = key.label + ' ' + normalize_search_text(entry.resource_label) + ' ' + normalize_search_text(entry.verb);
    return key;
}

void filter_entries(std::string_view query, const std::vector<SearchKey>& keys, std::vector<std::size_t>& rows)
{
    const std::string normalized = normalize_search_text(query);
    const std::vector<std::string_view> words = words_of(normalized);
    rows.clear();
    // A query of only spaces also counts as empty and lists every entry.
    if (words.empty()) {
        rows.resize(keys.size());
        std::iota(rows.begin(), rows.end(), std::size_t{0});
        return;
    }
    // The whole query with single spaces, for the label-prefix test.
    std::string phrase;
    // Example: "  new   tab" gives "new tab", which the label "new tab group" starts with.
    for (std::string_view word : words) {
        if (!phrase.empty()) {
            phrase += ' ';
        }
        phrase += word;
    }
    std::array<std::vector<std::size_t>, 3> groups;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SearchKey& key = keys[i];
        // Words match anywhere as substrings, so "ab" finds "tab"; a key passes only when all of
        // the words are found.
        const bool matches = std::all_of(words.begin(), words.end(),
                                         [&](std::string_view word) { return key.all.find(word) != std::string::npos; });
        if (!matches) {
            continue;
        }
        if (key.label.starts_with(phrase)) {
            groups[0].push_back(i);
        } else if (std::all_of(words.begin(), words.end(),
                               [&](std::string_view word) { return starts_a_word(key.label, word); })) {
            groups[1].push_back(i);
        } else {
            groups[2].push_back(i);
        }
    }
    // Indexes were pushed in increasing order, so entries keep their input order within each
    // group.
    for (const std::vector<std::size_t>& group : groups) {
        rows.insert(rows.end(), group.begin(), group.end());
    }
}

} // namespace varo_ui::widget::command_palette
