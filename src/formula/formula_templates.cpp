#include "formula/formula_templates.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

#include "formula/parser.hpp"

namespace zellix {

namespace {

// Formulas longer than this are parsed every time; shorter ones nest shallowly
// enough for the recursive copying and walking below.
constexpr std::size_t max_shaped_length = 256;
// At most this many shapes are kept in one pass.
constexpr std::size_t max_shapes = 65536;

constexpr char placeholder = '\x01';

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
    classes[static_cast<unsigned char>(placeholder)] = Placeholder;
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
    while (at < n && class_of(text[at]) == Letter) {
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
    std::uint64_t col = 0; // bijective base 26, 1 for "A"; seven letters fit
    for (std::size_t k = letters; k < letters_end; ++k) {
        col = col * 26 + static_cast<std::uint64_t>((text[k] | 0x20) - 'a' + 1);
    }
    if (col > UINT32_MAX || row == 0 || row > UINT32_MAX) {
        return std::nullopt;
    }
    return A1Address{static_cast<std::uint32_t>(col - 1), static_cast<std::uint32_t>(row - 1)};
}

} // namespace

// The key is built in a buffer as long as the longest shaped formula (a key
// is never longer than its formula), without the checks of a growing string.
struct FormulaTemplates::ShapeScan {
    std::array<char, max_shaped_length> key;
    std::size_t key_length = 0;
    std::vector<A1Address> addresses;

    std::string_view key_text() const noexcept { return {key.data(), key_length}; }
    void append(std::string_view bytes) noexcept
    {
        std::memcpy(key.data() + key_length, bytes.data(), bytes.size());
        key_length += bytes.size();
    }
};

namespace {

// The shape of a formula and its addresses in text order; false when the
// formula is not shaped.
bool shape_of(std::string_view text, FormulaTemplates::ShapeScan& scan)
{
    scan.key_length = 0;
    scan.addresses.clear();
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
                if (text[i] == placeholder) {
                    return false;
                }
            }
            i += i < n ? 1 : 0;
            continue;
        case NameRest:
            // A number run (or a name run that starts with a digit): no address.
            while (i < n && is_name_byte(text[i])) {
                ++i;
            }
            continue;
        default: {
            const std::size_t start = i;
            const std::optional<A1Address> address = read_name_run(text, i);
            if (address && !call_follows(text, i)) {
                scan.append(text.substr(verbatim, start - verbatim));
                scan.key[scan.key_length++] = placeholder;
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

// Where a tree holds its addresses, in text order: one site per cell
// reference, two (its corners) per range.
struct Site {
    std::uint32_t* col;
    std::uint32_t* row;
};

void collect_sites(Expr& e, std::vector<Site>& sites)
{
    if (auto* ref = std::get_if<Expr::CellRef>(&e.node)) {
        sites.push_back({&ref->col, &ref->row});
    } else if (auto* range = std::get_if<Expr::Range>(&e.node)) {
        sites.push_back({&range->c0, &range->r0});
        sites.push_back({&range->c1, &range->r1});
    } else if (auto* u = std::get_if<Expr::Unary>(&e.node)) {
        collect_sites(*u->operand, sites);
    } else if (auto* b = std::get_if<Expr::Binary>(&e.node)) {
        collect_sites(*b->left, sites);
        collect_sites(*b->right, sites);
    } else if (auto* call = std::get_if<Expr::Call>(&e.node)) {
        for (Expr& arg : call->args) {
            collect_sites(arg, sites);
        }
    }
}

Expr copy_tree(const Expr& e)
{
    switch (e.node.index()) {
    case 5: {
        const auto& u = std::get<Expr::Unary>(e.node);
        return Expr(Expr::Unary{u.sign, std::make_unique<Expr>(copy_tree(*u.operand))});
    }
    case 6: {
        const auto& b = std::get<Expr::Binary>(e.node);
        return Expr(Expr::Binary{b.op, std::make_unique<Expr>(copy_tree(*b.left)),
            std::make_unique<Expr>(copy_tree(*b.right))});
    }
    case 7: {
        const auto& call = std::get<Expr::Call>(e.node);
        Expr::Call copy{call.name, {}};
        copy.args.reserve(call.args.size());
        for (const Expr& arg : call.args) {
            copy.args.push_back(copy_tree(arg));
        }
        return Expr(std::move(copy));
    }
    default:
        return std::visit(
            [](const auto& leaf) -> Expr {
                using Leaf = std::decay_t<decltype(leaf)>;
                if constexpr (std::is_same_v<Leaf, Expr::Unary> || std::is_same_v<Leaf, Expr::Binary>
                    || std::is_same_v<Leaf, Expr::Call>) {
                    return Expr{};
                } else {
                    return Expr(leaf);
                }
            },
            e.node);
    }
}

} // namespace

struct FormulaTemplates::TreeCopy {
    Expr tree;
    std::vector<Site> sites;

    // Shaped trees are short (max_shaped_length), so walking them recursively
    // is safe; others never need their sites.
    TreeCopy(Expr t, bool shaped) : tree(std::move(t))
    {
        if (shaped) {
            collect_sites(tree, sites);
        }
    }
};

struct FormulaTemplates::Shape {
    std::string_view key;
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
        bool lines_up = copy->sites.size() == scan_->addresses.size();
        for (std::size_t k = 0; lines_up && k < scan_->addresses.size(); ++k) {
            lines_up = *copy->sites[k].col == scan_->addresses[k].col && *copy->sites[k].row == scan_->addresses[k].row;
        }
        shape->usable = lines_up;
        if (lines_up) {
            shape->prototype = std::make_unique<TreeCopy>(copy_tree(copy->tree), true);
            shape->free.push_back(std::move(copy));
        }
    }
    const auto added = shapes_.emplace(std::string(scan_->key_text()), std::move(shape)).first;
    added->second->key = added->first; // the map's key, which stays where it is
    return added->second.get();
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
    if (!shape_of(formula, *scan_)) {
        return parse_alone();
    }
    // Formulas filled down columns come back in turn: try the shapes met
    // last before hashing.
    Shape* found = nullptr;
    for (std::size_t i = 0; i < recent_.size() && recent_[i] != nullptr; ++i) {
        if (recent_[i]->key == scan_->key_text()) {
            found = recent_[i];
            std::copy_backward(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(i),
                recent_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            recent_[0] = found;
            break;
        }
    }
    if (found == nullptr) {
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
        *copy->sites[k].col = addresses[k].col;
        *copy->sites[k].row = addresses[k].row;
    }
    return Lease(&shape, std::move(copy));
}

} // namespace zellix
