/*
 * Builds ZIP archives byte by byte in memory, along with the XLSX and ODS packages the spreadsheet
 * reader's tests are fed. `xlsx` and `ods` wrap XML fragments into lists of `Entry` and hand them
 * to `build`. `build` writes each entry's local header and payload, gathers a matching
 * central-directory record in a second buffer, then appends that directory and its end record.
 * Payloads are compressed by `raw_deflate` unless an entry brings its own stream, such as the one
 * `blank_bomb` makes by flushing a running deflate stream so one compressed block can be repeated.
 * Each multi-byte field goes out little-endian through `put16` and `put32`.
 */
#include "zip_builder.hpp"

#include <zlib.h>

namespace zip_builder {

namespace {

// Appends the low two bytes of `v`, low byte first, as ZIP's little-endian fields need; any higher
// bits are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Writes the low half, then the high half, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Window bits of -15 make zlib emit raw DEFLATE with no zlib header or trailer, the form a ZIP
// entry stores; level 1 favours speed. The buffer is sized by deflateBound so the single Z_FINISH
// call fits all output, and total_out then trims it to what was written.
std::string raw_deflate(const std::string& data)
{
    z_stream zs{};
    deflateInit2(&zs, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Compresses `data` on the running stream up to a flush point.
std::string deflate_piece(z_stream& zs, std::string_view data, int flush)
{
    // deflateBound covers compressing this input alone; the 64 spare bytes leave room for what the
    // flush itself adds.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, flush);
    // Trims by what is left unused in this call's buffer rather than by total_out, which counts
    // every piece the running stream has produced so far.
    out.resize(out.size() - zs.avail_out);
    return out;
}

} // namespace

std::string blank_bomb(std::string_view head, std::size_t repeat, std::string_view tail)
{
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The head is fully flushed too, so the blank piece begins on a byte boundary with a reset
    // dictionary and can follow either the head or another copy of itself.
    std::string out = deflate_piece(zs, head, Z_FULL_FLUSH);
    // After a full flush nothing refers back, so one compressed megabyte
    // stands for every copy.
    const std::string blanks(1u << 20, ' ');
    const std::string piece = deflate_piece(zs, blanks, Z_FULL_FLUSH);
    // With repeat 1024 the stream inflates to the head, 1 GiB of blanks and the tail, while the
    // compressed blank piece is simply stored 1024 times.
    for (std::size_t i = 0; i < repeat; ++i) {
        out += piece;
    }
    // Only the tail's Z_FINISH marks the last block; the copied pieces carry no final-block bit,
    // so inflating runs through all of them.
    out += deflate_piece(zs, tail, Z_FINISH);
    deflateEnd(&zs);
    return out;
}

std::vector<std::uint8_t> build(const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const Entry& e : entries) {
        // A given `deflated` stream wins; otherwise `data` is compressed or stored as is,
        // depending on `deflate`.
        const std::string payload = !e.deflated.empty() ? e.deflated : e.deflate ? raw_deflate(e.data) : e.data;
        // The CRC is computed over the uncompressed data, also for stored entries; entries that
        // bring their own stream get 0.
        const auto crc = !e.deflated.empty() ? 0u : static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // A negative declared_size means the real length of `data`; any other value is written as
        // given, even when it lies, cut to 32 bits.
        const auto size = static_cast<std::uint32_t>(e.declared_size >= 0 ? e.declared_size : static_cast<std::int64_t>(e.data.size()));
        // Where this local header starts; the central record points back to it.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The method follows `deflate` alone, also when `deflated` supplies the payload, so such
        // an entry must keep `deflate` true to be read as DEFLATE.
        const std::uint32_t method = e.deflate ? 8 : 0;
        // Local file header: signature, version needed 20, flags 0, method, time 0, date 0x21,
        // CRC, compressed and uncompressed sizes, name length and an empty extra field, then the
        // name and payload.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(payload.size()));
        put32(out, size);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), payload.begin(), payload.end());

        // The central record repeats the local fields and adds version made by, empty extra and
        // comment, disk 0, zero attributes and the local header's offset.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(payload.size()));
        put32(central, size);
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // The central directory starts right after the last payload.
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // Counts above 0xfffe are written as 0xffff, so a long entry list does not wrap the 16-bit
    // count fields.
    const std::uint32_t count = entries.size() > 0xfffe ? 0xffff : static_cast<std::uint32_t>(entries.size());
    // End record: both disk numbers 0, entry counts on this disk and in all, directory size and
    // offset, and no comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

// Entries are written in push order; shared strings and styles get a part and a relationship only
// when their text is non-empty, with fixed ids rId2 and rId3 beside the worksheet's rId1.
std::vector<std::uint8_t> xlsx(std::string_view sheet_body, std::string_view shared_strings, std::string_view styles,
                               std::string_view workbook_pr)
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<Entry> entries;
    entries.push_back({"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    entries.push_back({"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                      "</Relationships>"});
    // `workbook_pr` is inserted verbatim before <sheets>, so a test can add workbook-level
    // elements.
    entries.push_back({"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\">" + std::string(workbook_pr) +
                                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!shared_strings.empty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        entries.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + std::string(shared_strings) + "</sst>"});
    }
    if (!styles.empty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        entries.push_back({"xl/styles.xml", "<styleSheet xmlns=\"" + ns + "\">" + std::string(styles) + "</styleSheet>"});
    }
    rels += "</Relationships>";
    entries.push_back({"xl/_rels/workbook.xml.rels", rels});
    // The sheet body goes verbatim inside <worksheet>, so a test controls every element of the one
    // sheet.
    entries.push_back({"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + ns + "\">" + std::string(sheet_body) + "</worksheet>"});
    return build(entries);
}

std::vector<std::uint8_t> ods(std::string_view spreadsheet_body, std::string_view manifest_extra)
{
    std::vector<Entry> entries;
    // mimetype comes first and is stored uncompressed, as OpenDocument readers expect;
    // `manifest_extra` goes verbatim inside content.xml's file-entry.
    entries.push_back({"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false});
    entries.push_back({"META-INF/manifest.xml",
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                       "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">" +
                           std::string(manifest_extra) + "</manifest:file-entry></manifest:manifest>"});
    entries.push_back({"content.xml",
                       "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                       "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
                       "<office:body><office:spreadsheet>" +
                           std::string(spreadsheet_body) + "</office:spreadsheet></office:body></office:document-content>"});
    return build(entries);
}

} // namespace zip_builder
