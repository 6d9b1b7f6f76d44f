#pragma once
// Builds ZIP archives in memory for tests, including the malformed ones a
// hostile file would be: declared sizes that lie, many entries, truncation.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zip_builder {

struct Entry {
    Entry(std::string n, std::string d, bool compress = true, std::int64_t declared = -1, std::string stream = {})
        : name(std::move(n)), data(std::move(d)), deflate(compress), declared_size(declared), deflated(std::move(stream))
    {
    }
    std::string name;
    std::string data;
    bool deflate = true;
    // When set, the size written in the headers instead of the real one.
    std::int64_t declared_size = -1;
    // When set, the DEFLATE stream stored in place of `data`'s, with
    // `declared_size` as the size and no checksum.
    std::string deflated;
};

// A DEFLATE stream of `head`, `repeat` copies of a megabyte of blanks and
// `tail`, made without compressing the copies one by one.
std::string blank_bomb(std::string_view head, std::size_t repeat, std::string_view tail);

std::vector<std::uint8_t> build(const std::vector<Entry>& entries);

// A minimal XLSX package around one worksheet's XML (the <sheetData>
// element and its siblings), with optional shared strings and styles.
std::vector<std::uint8_t> xlsx(std::string_view sheet_body, std::string_view shared_strings = {},
                               std::string_view styles = {}, std::string_view workbook_pr = {});

// A minimal ODS package around the content of <office:spreadsheet>.
std::vector<std::uint8_t> ods(std::string_view spreadsheet_body, std::string_view manifest_extra = {});

} // namespace zip_builder
