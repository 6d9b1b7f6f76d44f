#include "formula/formula_templates.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "formula/number_text.hpp"
#include "formula/parser.hpp"

namespace zellix {

namespace {

// Formulas longer than this are parsed every time; shorter ones nest shallowly
// enough for the recursive copying and walking below.
constexpr std::size_t max_shaped_length = 256;
// At most this many shapes are kept in one pass.
constexpr std::size_t max_shapes = 65536;

// The bytes that stand for an address and for a number in a shape's key.
constexpr char address_placeholder = '\x01';
constexpr char number_placeholder = '\x02';

// The numbers written into a probe formula in place of a shape's number
// placeholders, to find where they land in its tree: the k-th is
// first_probe + k (exact doubles, unlikely to be written by anyone).
constexpr std::uint64_t first_probe = 900000000000000;

// Byte classes of the shape scanner, as bits so that a name byte is one test.
enum ByteClass : unsigned char {
    Other = 0,
    Letter = 1,    // an ASCII letter: may start a name or an address
    NameStart = 2, // "$" or "_": may start a name
    NameRest = 4,  // an ASCII digit or ".": continues a name, or starts a number run
    Quote = 8,
    Placeholder = 16, // never in a shaped formula, so that shapes cannot collide
};

constexpr unsigned char name_bytes = Letter | NameStart | NameRest;

constexpr std::array<unsigned char, 256> byte_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[static_cast<std::size_t>(c)] = Letter;
        classes[static_cast<std::size_t>(c + 32)] = Letter;
    }
    classes['$'] = NameStart;
    classes['_'] = NameStart;
    for (int c = '0'; c <= '9'; ++c) {
        classes[static_cast<std::size_t>(c)] = NameRest;
    }
    classes['.'] = NameRest;
    classes['"'] = Quote;
    classes[static_cast<unsigned char>(address_placeholder)] = Placeholder;
    classes[static_cast<unsigned char>(number_placeholder)] = Placeholder;
    return classes;
}();

unsigned char class_of(char c) noexcept
{
    return byte_classes[static_cast<unsigned char>(c)];
}

bool is_name_byte(char c) noexcept
{
    return (class_of(c) & name_bytes) != 0;
}

// Whether a "(" follows `at`, past anything that might be white space (every
// byte below "!" and every non-ASCII byte is taken for it, which can only
// make a name look like a call and keep it in the shape as written).
bool call_follows(std::string_view text, std::size_t at) noexcept
{
    while (at < text.size() && (static_cast<unsigned char>(text[at]) <= ' ' || static_cast<unsigned char>(text[at]) >= 0x80)) {
        ++at;
    }
    return at < text.size() && text[at] == '(';
}

// Reads the name run that starts at `i` (a letter, "$" or "_") and moves `i`
// past it. The run's address when the whole run is one, as parse_a1 reads
// it: an optional "$", letters, an optional "$", then digits. Reading while
// scanning spares a second pass over the run.
std::optional<A1Address> read_name_run(std::string_view text, std::size_t& i)
{
    const std::size_t n = text.size();
    const std::size_t start = i;
    std::size_t at = i;
    if (text[at] == '$') {
        ++at;
    }
    const std::size_t letters = at;
    std::uint64_t col = 0; // bijective base 26, 1 for "A"; exact for up to 13 letters
    while (at < n && class_of(text[at]) == Letter) {
        col = col * 26 + static_cast<std::uint64_t>((text[at] | 0x20) - 'a' + 1);
        ++at;
    }
    const std::size_t letters_end = at;
    if (at < n && text[at] == '$') {
        ++at;
    }
    const std::size_t digits = at;
    std::uint64_t row = 0; // exact for up to 19 digits
    while (at < n && text[at] >= '0' && text[at] <= '9') {
        row = row * 10 + static_cast<std::uint64_t>(text[at] - '0');
        ++at;
    }
    const std::size_t digits_end = at;
    while (at < n && is_name_byte(text[at])) {
        ++at;
    }
    i = at;
    if (letters_end == letters || digits_end == digits || at != digits_end) {
        return std::nullopt;
    }
    if (letters_end - letters > 7 || digits_end - digits > 19) {
        // Long runs (a column past 32 bits, a row number with many leading
        // zeros) are rare: leave them to the general reader.
        return parse_a1(text.substr(start, at - start));
    }
    if (col > UINT32_MAX || row == 0 || row > UINT32_MAX) {
        return std::nullopt;
    }
    return A1Address{static_cast<std::uint32_t>(col - 1), static_cast<std::uint32_t>(row - 1)};
}

// Reads the name run that starts at `i` (a digit or ".") and moves `i` past
// it. The run's value when it is a plain decimal: digits with at most one
// ".", at least one digit.
std::optional<double> read_number_run(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    bool plain = true;
    bool point = false;
    std::size_t digits = 0;
    std::size_t decimals = 0;
    std::uint64_t whole = 0; // exact for up to 19 digits
    for (; i < text.size() && is_name_byte(text[i]); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
            ++digits;
            decimals += point ? 1 : 0;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            plain = false;
        }
    }
    if (!plain || digits == 0) {
        return std::nullopt;
    }
    if (const std::optional<double> value = short_decimal_value(whole, digits, decimals)) {
        return value;
    }
    return number_from_text(text.substr(start, i - start));
}

// Whether the run starting at `start` may be the digits of an exponent
// ("1e+5"), which belong to the number before them.
bool after_exponent_sign(std::string_view text, std::size_t start) noexcept
{
    return start >= 2 && (text[start - 1] == '+' || text[start - 1] == '-')
        && (text[start - 2] == 'e' || text[start - 2] == 'E');
}

} // namespace

// The key is built in a buffer as long as the longest shaped formula (a key
// is never longer than its formula), without the checks of a growing string.
struct FormulaTemplates::ShapeScan {
    std::array<char, max_shaped_length> key;
    std::size_t key_length = 0;
    std::vector<A1Address> addresses;
    std::vector<double> numbers;
    // Where each number stands in the formula: bytes first..second-1.
    std::vector<std::pair<std::size_t, std::size_t>> number_runs;

    std::string_view key_text() const noexcept { return {key.data(), key_length}; }
    void append(std::string_view bytes) noexcept
    {
        std::memcpy(key.data() + key_length, bytes.data(), bytes.size());
        key_length += bytes.size();
    }
};

// The last run met at each of a shape's number placeholders, and its value.
// Filled formulas mostly keep their numbers: a formula whose number run is
// the same takes the value from here instead of reading it.
struct FormulaTemplates::NumberMemo {
    std::vector<std::string> runs;
    std::vector<double> values;
};

namespace {

// The shape of a formula and its addresses in text order; false when the
// formula is not shaped.
bool shape_of(std::string_view text, FormulaTemplates::ShapeScan& scan)
{
    scan.key_length = 0;
    scan.addresses.clear();
    scan.numbers.clear();
    scan.number_runs.clear();
    if (text.size() > max_shaped_length) {
        return false;
    }
    const std::size_t n = text.size();
    std::size_t verbatim = 0; // the start of the text not yet copied to the key
    std::size_t i = 0;
    while (i < n) {
        switch (class_of(text[i])) {
        case Other:
            ++i;
            continue;
        case Placeholder:
            return false;
        case Quote:
            // A text literal: up to the closing quote, or to the end.
            for (++i; i < n && text[i] != '"'; ++i) {
                if (class_of(text[i]) == Placeholder) {
                    return false;
                }
            }
            i += i < n ? 1 : 0;
            continue;
        case NameRest: {
            // A number run, or a name run that starts with a digit. A plain
            // decimal that starts a token is one number token of its value.
            const std::size_t start = i;
            const std::optional<double> value = read_number_run(text, i);
            if (value && !after_exponent_sign(text, start)) {
                scan.append(text.substr(verbatim, start - verbatim));
                scan.key[scan.key_length++] = number_placeholder;
                scan.numbers.push_back(*value);
                scan.number_runs.emplace_back(start, i);
                verbatim = i;
            }
            continue;
        }
        default: {
            const std::size_t start = i;
            const std::optional<A1Address> address = read_name_run(text, i);
            if (address && !call_follows(text, i)) {
                scan.append(text.substr(verbatim, start - verbatim));
                scan.key[scan.key_length++] = address_placeholder;
                scan.addresses.push_back(*address);
                verbatim = i;
            }
            continue;
        }
        }
    }
    scan.append(text.substr(verbatim));
    return true;
}

// Whether `length` bytes at `a` and at `b` are the same, eight at a time.
bool same_bytes(const char* a, const char* b, std::size_t length) noexcept
{
    for (; length >= 8; a += 8, b += 8, length -= 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) {
            return false;
        }
    }
    for (; length > 0; ++a, ++b, --length) {
        if (*a != *b) {
            return false;
        }
    }
    return true;
}

// Whether the name run at `i` in `text` is `run` (not empty): the same
// bytes, and no name byte after them. If so, moves `i` past it.
bool same_run(std::string_view text, std::size_t& i, std::string_view run) noexcept
{
    const std::size_t end = i + run.size();
    if (run.empty() || end > text.size() || !same_bytes(text.data() + i, run.data(), run.size())
        || (end < text.size() && is_name_byte(text[end]))) {
        return false;
    }
    i = end;
    return true;
}

// The lengths of the pieces of a key between its placeholders (one more
// piece than placeholders, some of them empty).
std::vector<std::size_t> verbatim_pieces(std::string_view key)
{
    std::vector<std::size_t> pieces{0};
    for (const char k : key) {
        if (class_of(k) == Placeholder) {
            pieces.push_back(0);
        } else {
            ++pieces.back();
        }
    }
    return pieces;
}

// Whether shape_of would give `text` the key `key` (a key it made, cut into
// `pieces`), reading the addresses and numbers into `scan` on the way. Each
// piece of the key must be the text's next bytes, and at a placeholder the
// text must have an address that is not called, or a plain decimal. The
// scan of the text would meet the same bytes in the same places, so it
// would make the same runs, literals and calls of them; and a placeholder
// stands after a byte that ends a run, as the run it replaced did (never
// after the "e+" of an exponent).
bool has_shape(std::string_view text, std::string_view key, const std::vector<std::size_t>& pieces,
    FormulaTemplates::NumberMemo& memo, FormulaTemplates::ShapeScan& scan)
{
    scan.addresses.clear();
    scan.numbers.clear();
    const std::size_t n = text.size();
    std::size_t i = 0; // in the text
    std::size_t k = 0; // in the key
    for (const std::size_t length : pieces) {
        if (n - i < length || !same_bytes(text.data() + i, key.data() + k, length)) {
            return false;
        }
        i += length;
        k += length;
        if (k == key.size()) {
            break;
        }
        if (key[k++] == address_placeholder) {
            if (i == n || (class_of(text[i]) != Letter && text[i] != '$')) {
                return false;
            }
            const std::optional<A1Address> address = read_name_run(text, i);
            if (!address || call_follows(text, i)) {
                return false;
            }
            scan.addresses.push_back(*address);
        } else {
            const std::size_t k = scan.numbers.size();
            if (!same_run(text, i, memo.runs[k])) {
                // A number read anew is remembered at once: the memo holds
                // runs and their values, whatever the rest of the match.
                const std::size_t start = i;
                if (i == n || class_of(text[i]) != NameRest) {
                    return false;
                }
                const std::optional<double> value = read_number_run(text, i);
                if (!value) {
                    return false;
                }
                memo.runs[k].assign(text.substr(start, i - start));
                memo.values[k] = *value;
            }
            scan.numbers.push_back(memo.values[k]);
        }
    }
    return i == n;
}

} // namespace

// Where a tree holds its addresses and numbers, in text order: one site per
// cell reference, two (its corners) per range, and every number (those of
// percent signs, 100, included).
struct FormulaTemplates::Sites {
    struct Address {
        std::uint32_t* col;
        std::uint32_t* row;
    };
    std::vector<Address> addresses;
    std::vector<double*> numbers;

    void collect(Expr& e)
    {
        if (auto* number = std::get_if<Expr::Number>(&e.node)) {
            numbers.push_back(&number->value);
        } else if (auto* ref = std::get_if<Expr::CellRef>(&e.node)) {
            addresses.push_back({&ref->col, &ref->row});
        } else if (auto* range = std::get_if<Expr::Range>(&e.node)) {
            addresses.push_back({&range->c0, &range->r0});
            addresses.push_back({&range->c1, &range->r1});
        } else if (auto* u = std::get_if<Expr::Unary>(&e.node)) {
            collect(*u->operand);
        } else if (auto* b = std::get_if<Expr::Binary>(&e.node)) {
            collect(*b->left);
            collect(*b->right);
        } else if (auto* call = std::get_if<Expr::Call>(&e.node)) {
            for (Expr& arg : call->args) {
                collect(arg);
            }
        }
    }
};

namespace {

// A copy of a shaped tree (short, so recursion is safe here).
Expr copy_tree(const Expr& e)
{
    return std::visit(
        [](const auto& node) -> Expr {
            using Node = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<Node, Expr::Unary>) {
                return Expr(Expr::Unary{node.sign, std::make_unique<Expr>(copy_tree(*node.operand))});
            } else if constexpr (std::is_same_v<Node, Expr::Binary>) {
                return Expr(Expr::Binary{node.op, std::make_unique<Expr>(copy_tree(*node.left)),
                    std::make_unique<Expr>(copy_tree(*node.right))});
            } else if constexpr (std::is_same_v<Node, Expr::Call>) {
                Expr::Call copy{node.name, {}, node.function};
                copy.args.reserve(node.args.size());
                for (const Expr& arg : node.args) {
                    copy.args.push_back(copy_tree(arg));
                }
                return Expr(std::move(copy));
            } else {
                return Expr(node);
            }
        },
        e.node);
}

} // namespace

struct FormulaTemplates::TreeCopy {
    Expr tree;
    Sites sites;

    // Shaped trees are short (max_shaped_length), so walking them recursively
    // is safe; others never need their sites.
    TreeCopy(Expr t, bool shaped) : tree(std::move(t))
    {
        if (shaped) {
            sites.collect(tree);
        }
    }
};

struct FormulaTemplates::Shape {
    std::string_view key;
    std::vector<std::size_t> pieces; // the key between its placeholders
    NumberMemo numbers_met_last;
    // For each number placeholder, the place of its number among the tree's.
    std::vector<std::size_t> number_sites;
    bool usable = false;                 // false: parse each formula of the shape
    std::optional<ErrorKind> error;      // the parse error every formula of the shape has
    std::unique_ptr<TreeCopy> prototype; // never lent; copied when no copy is free
    std::vector<std::unique_ptr<TreeCopy>> free;
};

FormulaTemplates::Lease::Lease(Shape* shape, std::unique_ptr<TreeCopy> copy) noexcept
    : shape_(shape), copy_(std::move(copy))
{
}

FormulaTemplates::Lease::Lease(Lease&& other) noexcept : shape_(other.shape_), copy_(std::move(other.copy_))
{
    other.shape_ = nullptr;
}

FormulaTemplates::Lease::~Lease()
{
    if (shape_ != nullptr && copy_) {
        shape_->free.push_back(std::move(copy_));
    }
}

const Expr& FormulaTemplates::Lease::tree() const noexcept
{
    return copy_->tree;
}

FormulaTemplates::FormulaTemplates() : scan_(std::make_unique<ShapeScan>()) {}
FormulaTemplates::~FormulaTemplates() = default;

std::size_t FormulaTemplates::KeyHash::operator()(std::string_view key) const noexcept
{
    return std::hash<std::string_view>{}(key);
}

FormulaTemplates::Shape* FormulaTemplates::find_or_add_shape(std::string_view formula)
{
    const auto found = shapes_.find(scan_->key_text());
    if (found != shapes_.end()) {
        return found->second.get();
    }
    if (shapes_.size() >= max_shapes) {
        return nullptr;
    }
    auto shape = std::make_unique<Shape>();
    auto parsed = parse_formula(formula);
    if (!parsed) {
        shape->usable = true;
        shape->error = parsed.error();
    } else {
        auto copy = std::make_unique<TreeCopy>(std::move(*parsed), true);
        const auto& sites = copy->sites.addresses;
        const auto& addresses = scan_->addresses;
        bool lines_up = sites.size() == addresses.size();
        for (std::size_t k = 0; lines_up && k < addresses.size(); ++k) {
            lines_up = *sites[k].col == addresses[k].col && *sites[k].row == addresses[k].row;
        }
        lines_up = lines_up && find_number_sites(formula, copy->sites, *shape);
        shape->usable = lines_up;
        if (lines_up) {
            shape->prototype = std::make_unique<TreeCopy>(copy_tree(copy->tree), true);
            shape->free.push_back(std::move(copy));
        }
    }
    const auto added = shapes_.emplace(std::string(scan_->key_text()), std::move(shape)).first;
    added->second->key = added->first; // the map's key, which stays where it is
    added->second->pieces = verbatim_pieces(added->first);
    NumberMemo& memo = added->second->numbers_met_last;
    for (std::size_t k = 0; k < scan_->numbers.size(); ++k) {
        const auto [start, end] = scan_->number_runs[k];
        memo.runs.emplace_back(formula.substr(start, end - start));
        memo.values.push_back(scan_->numbers[k]);
    }
    return added->second.get();
}

// The tree of a probe formula, the formula with probe numbers in place of
// its number runs, has the same form as the formula's own (the parser never
// looks at a number's value), so the probes show where the shape's numbers
// sit among the tree's. The shape is usable when each probe is found exactly
// once and the formula's own tree holds its own numbers there.
bool FormulaTemplates::find_number_sites(std::string_view formula, const Sites& sites, Shape& shape)
{
    const auto& runs = scan_->number_runs;
    if (runs.empty()) {
        return true;
    }
    std::string probe;
    std::size_t from = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        probe.append(formula.substr(from, runs[k].first - from));
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), first_probe + k).ptr;
        probe.append(digits.data(), end);
        from = runs[k].second;
    }
    probe.append(formula.substr(from));
    auto probed = parse_formula(probe);
    if (!probed) {
        return false;
    }
    const TreeCopy probe_tree(std::move(*probed), true);
    const auto& probe_numbers = probe_tree.sites.numbers;
    if (probe_numbers.size() != sites.numbers.size()) {
        return false;
    }
    shape.number_sites.assign(runs.size(), probe_numbers.size());
    for (std::size_t j = 0; j < probe_numbers.size(); ++j) {
        const double x = *probe_numbers[j];
        const double k = x - static_cast<double>(first_probe);
        if (k >= 0 && k < static_cast<double>(runs.size()) && std::trunc(k) == k) {
            std::size_t& site = shape.number_sites[static_cast<std::size_t>(k)];
            if (site != probe_numbers.size()) {
                return false; // a probe value found twice
            }
            site = j;
        }
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::size_t site = shape.number_sites[k];
        if (site == probe_numbers.size() || *sites.numbers[site] != scan_->numbers[k]) {
            return false;
        }
    }
    return true;
}

Expected<FormulaTemplates::Lease, ErrorKind> FormulaTemplates::parse(std::string_view formula)
{
    const auto parse_alone = [formula]() -> Expected<Lease, ErrorKind> {
        auto parsed = parse_formula(formula);
        if (!parsed) {
            return unexpected(parsed.error());
        }
        return Lease(nullptr, std::make_unique<TreeCopy>(std::move(*parsed), false));
    };
    // Formulas filled down columns come back in turn: try the shapes met
    // last, matching the formula against their keys, before scanning it for
    // its own key and hashing that.
    Shape* found = nullptr;
    if (formula.size() <= max_shaped_length) {
        for (std::size_t i = 0; i < recent_.size() && recent_[i] != nullptr; ++i) {
            // Shapes of other formulas mostly differ in their first byte:
            // look at it before matching the whole key.
            Shape& shape = *recent_[i];
            const bool first_byte_fits = shape.pieces.front() == 0 || (!formula.empty() && shape.key[0] == formula[0]);
            if (first_byte_fits && has_shape(formula, shape.key, shape.pieces, shape.numbers_met_last, *scan_)) {
                found = recent_[i];
                std::copy_backward(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(i),
                    recent_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                recent_[0] = found;
                break;
            }
        }
    }
    if (found == nullptr) {
        if (!shape_of(formula, *scan_)) {
            return parse_alone();
        }
        found = find_or_add_shape(formula);
        if (found == nullptr) {
            return parse_alone();
        }
        std::copy_backward(recent_.begin(), recent_.end() - 1, recent_.end());
        recent_[0] = found;
    }
    Shape& shape = *found;
    if (!shape.usable) {
        return parse_alone();
    }
    if (shape.error) {
        return unexpected(*shape.error);
    }
    std::unique_ptr<TreeCopy> copy;
    if (!shape.free.empty()) {
        copy = std::move(shape.free.back());
        shape.free.pop_back();
    } else {
        copy = std::make_unique<TreeCopy>(copy_tree(shape.prototype->tree), true);
    }
    const std::vector<A1Address>& addresses = scan_->addresses;
    for (std::size_t k = 0; k < addresses.size(); ++k) {
        *copy->sites.addresses[k].col = addresses[k].col;
        *copy->sites.addresses[k].row = addresses[k].row;
    }
    for (std::size_t k = 0; k < shape.number_sites.size(); ++k) {
        *copy->sites.numbers[shape.number_sites[k]] = scan_->numbers[k];
    }
    return Lease(&shape, std::move(copy));
}

} // namespace zellix
