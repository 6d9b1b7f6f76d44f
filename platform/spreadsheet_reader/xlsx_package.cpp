/*
 * Opens an XLSX archive and gathers what every worksheet needs before any sheet is read. It
 * follows the package relationships to the workbook part (falling back to "xl/workbook.xml"),
 * reads the sheet list and the date1904 flag, then follows the workbook's own relationships to
 * each sheet's archive entry, to the styles and to the shared strings. Each part is streamed
 * through an XmlHandler subclass that collects into plain vectors, so the handlers share no state.
 * The relationships must be read before the workbook, styles or shared strings can be found.
 * Styles become one DateDisplay per cell format, and shared strings are packed into one
 * SharedStrings buffer.
 */
#include "spreadsheet_reader/xlsx_package.hpp"

#include "hex_digit/hex_digit.hpp"

#include <charconv>
#include <unordered_map>

#include "spreadsheet_reader/plain_xml.hpp"
#include "spreadsheet_reader/utf8_append.hpp"
#include "spreadsheet_reader/xml_stream.hpp"

namespace spreadsheet_reader::detail {

namespace {

bool ends_with(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<std::uint32_t> parse_u32(std::string_view s)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be digits that fit in 32 bits: "12a", "" and "4294967296" all give
    // nothing.
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

// More parts than an archive may hold entries, with room to spare.
constexpr std::size_t max_relationships = 65536;
// Caps the number formats remembered and the cellXfs entries kept, so a styles part cannot grow
// these tables without bound.
constexpr std::size_t max_styles = 1 << 20;

// One relationship, with its target already resolved against the part that owns it.
struct Relationship {
    std::string id;
    std::string type;
    std::string target; // resolved part name
};

// Collects the Relationship elements of one .rels part, in document order; other elements and all
// text are ignored.
class RelationshipsHandler : public XmlHandler {
public:
    explicit RelationshipsHandler(std::string_view source_part) : source_part_(source_part) {}
    std::vector<Relationship> relationships;

    Status start(const XmlName& name, const XmlAttributes& a) override
    {
        if (name.local != "Relationship") {
            return {};
        }
        // External targets point outside the archive, so they are dropped rather than resolved to
        // a part name.
        if (a.get({}, "TargetMode").value_or("") == "External") {
            return {};
        }
        if (relationships.size() >= max_relationships) {
            return ReadError{"the part " + source_part_ + " has more than " + std::to_string(max_relationships) +
                             " relationships"};
        }
        // Missing Id, Type or Target attributes become empty strings; an empty target resolves to
        // the source part's folder.
        relationships.push_back({std::string(a.get({}, "Id").value_or("")), std::string(a.get({}, "Type").value_or("")),
                                 resolve_part_name(source_part_, a.get({}, "Target").value_or(""))});
        return {};
    }
    Status end(const XmlName&) override { return {}; }
    Status text(std::string_view) override { return {}; }

private:
    std::string source_part_;
};

// The relationships of `part` ("xl/workbook.xml" → "xl/_rels/workbook.xml.rels";
// the package root "" → "_rels/.rels"); none when the part has none.
Result<std::vector<Relationship>> read_relationships(ZipArchive& archive, const Limits& limits, std::string_view part)
{
    // Splits the part into its folder and file name; for the package root "" both are empty, which
    // yields "_rels/.rels".
    const std::size_t slash = part.rfind('/');
    const std::string folder = slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
    const std::string file = std::string(slash == std::string_view::npos ? part : part.substr(slash + 1));
    const auto index = archive.find(folder + "_rels/" + file + ".rels");
    if (!index) {
        return std::vector<Relationship>{};
    }
    RelationshipsHandler handler(part);
    if (Status st = parse_xml_entry(archive, *index, limits, handler); !st) {
        return st.error();
    }
    return std::move(handler.relationships);
}

// A sheet as the workbook lists it: its display name and the relationship id that leads to its
// part.
struct WorkbookSheet {
    std::string name;
    std::string relationship;
};

class WorkbookHandler : public XmlHandler {
public:
    std::vector<WorkbookSheet> sheets;
    bool date1904 = false;

    Status start(const XmlName& name, const XmlAttributes& a) override
    {
        if (name.local == "workbookPr") {
            const std::string_view v = a.get({}, "date1904").value_or("0");
            // Any other value, or a missing attribute, leaves the workbook on the 1900 date
            // system.
            date1904 = v == "1" || v == "true";
        } else if (name.local == "sheet") {
            if (sheets.size() >= max_relationships) {
                return ReadError{"the workbook lists more than " + std::to_string(max_relationships) + " sheets"};
            }
            // The relationship id is the one namespaced attribute named "id".
            std::string rel;
            // get_local matches by local name in any namespace, so the first attribute whose local
            // name is "id" wins.
            if (const auto id = a.get_local("id")) {
                rel = std::string(*id);
            }
            sheets.push_back({std::string(a.get({}, "name").value_or("")), std::move(rel)});
        }
        return {};
    }
    Status end(const XmlName&) override { return {}; }
    Status text(std::string_view) override { return {}; }
};

// Maps every cell format (xf) of the cellXfs list to a DateDisplay; finish() must run after
// parsing, because numFmt elements may define custom formats that the xf entries refer to.
class StylesHandler : public XmlHandler {
public:
    std::vector<DateDisplay> cell_formats;

    Status start(const XmlName& name, const XmlAttributes& a) override
    {
        if (name.local == "numFmt") {
            const auto id = parse_u32(a.get({}, "numFmtId").value_or(""));
            // A later numFmt with the same id replaces the earlier one; once the cap is reached
            // new ids are ignored.
            if (id && custom_.size() < max_styles) {
                custom_[*id] = custom_date_display(a.get({}, "formatCode").value_or(""));
            }
        } else if (name.local == "cellXfs") {
            in_cell_xfs_ = true;
        } else if (name.local == "xf" && in_cell_xfs_ && cell_format_ids_.size() < max_styles) {
            // A missing or unparsable numFmtId counts as format 0, so the xf still takes its index
            // slot.
            const std::uint32_t id = parse_u32(a.get({}, "numFmtId").value_or("0")).value_or(0);
            cell_format_ids_.push_back(id);
        }
        return {};
    }
    Status end(const XmlName& name) override
    {
        if (name.local == "cellXfs") {
            in_cell_xfs_ = false;
        }
        return {};
    }
    Status text(std::string_view) override { return {}; }

    void finish()
    {
        // A custom format wins over the built-in one of the same id; for example an xf with
        // numFmtId 14 and no numFmt 14 uses builtin_date_display(14).
        cell_formats.reserve(cell_format_ids_.size());
        for (const std::uint32_t id : cell_format_ids_) {
            const auto custom = custom_.find(id);
            cell_formats.push_back(custom != custom_.end() ? custom->second : builtin_date_display(id));
        }
    }

private:
    bool in_cell_xfs_ = false;
    std::vector<std::uint32_t> cell_format_ids_;
    std::unordered_map<std::uint32_t, DateDisplay> custom_;
};

// Streams sharedStrings.xml into a SharedStrings buffer: each si element becomes one string, made
// of all its t runs except those inside phonetic (rPh) blocks.
class SharedStringsHandler : public XmlHandler {
public:
    SharedStringsHandler(const Limits& limits, SharedStrings& out) : limits_(limits), out_(out) {}

    Status start(const XmlName& name, const XmlAttributes&) override
    {
        if (name.local == "si") {
            in_item_ = true;
            // Checked at the start of a new item, so at most max_shared_strings items are ever
            // committed.
            if (out_.size() >= limits_.max_shared_strings) {
                return ReadError{"the workbook has more than " + std::to_string(limits_.max_shared_strings) +
                                 " shared strings"};
            }
        } else if (name.local == "rPh") {
            // A depth count rather than a flag, so the t runs of nested rPh blocks stay excluded
            // until the outermost one closes.
            ++phonetic_depth_;
        } else if (name.local == "t" && in_item_ && phonetic_depth_ == 0) {
            in_text_ = true;
            pending_.clear();
        }
        return {};
    }
    Status end(const XmlName& name) override
    {
        if (name.local == "t" && in_text_) {
            in_text_ = false;
            // Escapes are decoded per run, once its text is complete, because an _xHHHH_ sequence
            // can be split across text events.
            out_.append_chars(decode_ooxml_escapes(pending_));
        } else if (name.local == "rPh") {
            --phonetic_depth_;
        } else if (name.local == "si" && in_item_) {
            in_item_ = false;
            // Commits the item, so an si with no t runs still gets an entry and later indices stay
            // aligned.
            out_.end_string();
        }
        return {};
    }
    Status text(std::string_view chars) override
    {
        if (!in_text_) {
            return {};
        }
        // Counts the committed text, this run's text so far and the new chunk, so the limit holds
        // before the chunk is appended.
        if (out_.total_bytes() + pending_.size() + chars.size() > limits_.max_shared_text_bytes) {
            return ReadError{"the workbook's shared strings hold more than " +
                             std::to_string(limits_.max_shared_text_bytes >> 20) + " MiB of text"};
        }
        pending_.append(chars);
        return {};
    }

private:
    const Limits& limits_;
    SharedStrings& out_;
    std::string pending_;
    bool in_item_ = false;
    bool in_text_ = false;
    int phonetic_depth_ = 0;
};

// Returns the first relationship whose type ends with the suffix, or null; the match is on the end
// of the type URI only.
const Relationship* find_by_type(const std::vector<Relationship>& rels, std::string_view type_suffix)
{
    for (const Relationship& r : rels) {
        if (ends_with(r.type, type_suffix)) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

// Resolves a target into the part name used in the archive, in three passes: %-decoding, joining,
// then segment normalising.
std::string resolve_part_name(std::string_view source_part, std::string_view target)
{
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        // A '%' becomes a byte only when two hex digits follow; "%2" at the end or "%zz" is kept
        // as written.
        const int high = i + 2 < target.size() ? hex_digit::value(target[i + 1]) : -1;
        const int low = i + 2 < target.size() ? hex_digit::value(target[i + 2]) : -1;
        if (target[i] == '%' && high >= 0 && low >= 0) {
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            // Backslashes are taken as folder separators, so "..\\a.xml" behaves like "../a.xml".
            decoded.push_back(target[i] == '\\' ? '/' : target[i]);
        }
    }
    std::string path;
    // A relative target is joined to the source part's folder: from "xl/workbook.xml",
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    if (decoded.empty() || decoded.front() != '/') {
        const std::size_t slash = source_part.rfind('/');
        if (slash != std::string_view::npos) {
            path = std::string(source_part.substr(0, slash + 1));
        }
    }
    path += decoded;
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    // Empty and "." segments vanish, which also strips the leading slash of an absolute target:
    // "/xl/styles.xml" gives "xl/styles.xml".
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") {
            continue;
        }
        // ".." drops the previous segment, and is ignored at the root: from "xl/drawings/d.xml",
        // "../../../m.png" gives "m.png".
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (const std::string_view s : segments) {
        if (!out.empty()) {
            out.push_back('/');
        }
        out.append(s);
    }
    return out;
}

std::string decode_ooxml_escapes(std::string_view text)
{
    // Text without "_x" cannot hold an escape, so it is returned unchanged without the character
    // loop.
    if (text.find("_x") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs exactly seven characters, "_x", four hex digits and "_": "_x0041_"
        // becomes "A", while "_x41_" stays literal.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            std::uint32_t cp = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int h = hex_digit::value(text[i + k]);
                hex = hex && h >= 0;
                cp = cp * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
            }
            // Surrogate code points cannot be written as UTF-8 on their own, so such escapes are
            // kept as literal text.
            if (hex && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                append_utf8(out, cp);
                i += 6;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

Result<XlsxPackage> read_xlsx_package(ZipArchive& archive, const Limits& limits)
{
    auto root = read_relationships(archive, limits, "");
    if (!root) {
        return root.error();
    }
    // The default part applies when the root relationships are missing or list no officeDocument.
    std::string workbook_part = "xl/workbook.xml";
    if (const Relationship* office = find_by_type(*root, "/officeDocument")) {
        workbook_part = office->target;
    }
    const auto workbook_index = archive.find(workbook_part);
    if (!workbook_index) {
        return ReadError{"the file is not an XLSX workbook: it has no workbook part"};
    }
    WorkbookHandler workbook;
    if (Status st = parse_xml_entry(archive, *workbook_index, limits, workbook); !st) {
        return st.error();
    }
    auto rels = read_relationships(archive, limits, workbook_part);
    if (!rels) {
        return rels.error();
    }

    XlsxPackage package;
    package.date1904 = workbook.date1904;
    // Keys view the ids inside *rels, which outlives the map; with duplicate ids emplace keeps the
    // first.
    std::unordered_map<std::string_view, const Relationship*> by_id;
    for (const Relationship& r : *rels) {
        by_id.emplace(r.id, &r);
    }
    for (WorkbookSheet& sheet : workbook.sheets) {
        const auto found = by_id.find(sheet.relationship);
        const Relationship* rel = found != by_id.end() ? found->second : nullptr;
        // A sheet whose id matches no relationship is still listed, with no part, so the sheet
        // order and names are kept.
        if (rel != nullptr && !ends_with(rel->type, "/worksheet")) {
            continue; // chart sheets and macro sheets hold no cells
        }
        XlsxSheetEntry entry{std::move(sheet.name), std::nullopt};
        // A target missing from the archive leaves the part empty rather than failing the whole
        // workbook.
        if (rel != nullptr) {
            entry.part = archive.find(rel->target);
        }
        package.sheets.push_back(std::move(entry));
    }

    // Styles and shared strings are optional; without them cell_formats and shared_strings stay
    // empty.
    if (const Relationship* styles = find_by_type(*rels, "/styles")) {
        if (const auto index = archive.find(styles->target)) {
            StylesHandler handler;
            if (Status st = parse_xml_entry(archive, *index, limits, handler); !st) {
                return st.error();
            }
            handler.finish();
            package.cell_formats = std::move(handler.cell_formats);
        }
    }
    if (const Relationship* strings = find_by_type(*rels, "/sharedStrings")) {
        if (const auto index = archive.find(strings->target)) {
            // As a worksheet is: plain XML first, else expat from the start.
            SharedStringsHandler plain(limits, package.shared_strings);
            // A failed plain read may have filled part of the buffer, so it is emptied before
            // expat reads the part again from the start.
            if (!parse_plain_xml_entry(archive, *index, limits, plain)) {
                package.shared_strings = SharedStrings{};
                SharedStringsHandler handler(limits, package.shared_strings);
                if (Status st = parse_xml_entry(archive, *index, limits, handler); !st) {
                    return st.error();
                }
            }
        }
    }
    return package;
}

} // namespace spreadsheet_reader::detail
