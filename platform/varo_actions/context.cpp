/*
 * Fills gaps in an action context from another context and turns machine identifiers into
 * on-screen labels. enriched_by works on a copy, so the receiver is left unchanged.
 * humanize_identifier strips any dotted prefix, cuts the rest into words with split_words, and
 * uses all_capitals to decide which words keep their case.
 */
#include "varo_actions/context.hpp"

#include <vector>

namespace varo_actions::context {
namespace {

bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
// ASCII only: any byte outside a-z (or outside A-Z for to_lower) comes back unchanged.
char to_upper(char c) noexcept { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) noexcept { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

void take_if_empty(std::string& field, const std::string& other)
{
    if (field.empty()) {
        field = other;
    }
}

// Separators are dropped and never produce an empty word, so each word holds at least one
// character. A capital starts a new word only after a lower-case letter, so "ImportCSV" gives
// "Import" and "CSV", and the capitals of "CSV" stay together.
std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' || c == '_' || c == ' ') {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
            continue;
        }
        if (is_upper(c) && !word.empty() && is_lower(word.back())) {
            words.push_back(std::move(word));
            word.clear();
        }
        word += c;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// Needs at least one capital, no lower-case letter and two or more characters: "CSV2" passes,
// while "A" fails and is later lower-cased.
bool all_capitals(const std::string& word)
{
    bool any_letter = false;
    for (const char c : word) {
        if (is_lower(c)) {
            return false;
        }
        any_letter = any_letter || is_upper(c);
    }
    return any_letter && word.size() > 1;
}

} // namespace

ActionContext ActionContext::enriched_by(const ActionContext& other) const
{
    ActionContext enriched = *this;
    take_if_empty(enriched.application_id, other.application_id);
    take_if_empty(enriched.application_name, other.application_name);
    take_if_empty(enriched.label, other.label);
    take_if_empty(enriched.resource_kind, other.resource_kind);
    take_if_empty(enriched.resource_id, other.resource_id);
    take_if_empty(enriched.resource_label, other.resource_label);
    take_if_empty(enriched.origin, other.origin);
    return enriched;
}

std::string humanize_identifier(std::string_view identifier)
{
    // With no dot the whole identifier is used; a trailing dot leaves nothing, and the label comes
    // back empty.
    if (const auto dot = identifier.rfind('.'); dot != std::string_view::npos) {
        identifier.remove_prefix(dot + 1);
    }
    std::string label;
    for (std::string& word : split_words(identifier)) {
        if (!all_capitals(word)) {
            for (char& c : word) {
                c = to_lower(c);
            }
        }
        if (label.empty()) {
            // word[0] always exists because split_words gives no empty words.
            word[0] = to_upper(word[0]);
        } else {
            label += ' ';
        }
        label += word;
    }
    return label;
}

} // namespace varo_actions::context
