// The quick reader of plain XML against expat: whatever it reads, expat
// reads too, with the same events; whatever expat refuses, it declines.
#include "spreadsheet_reader/plain_xml.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace spreadsheet_reader::detail {
namespace {

// The events as text, consecutive texts joined (either reader may split
// a text anywhere).
class Recording : public XmlHandler {
public:
    // Each entry starts with "<" for a start tag, "</" for an end tag or "T" for text, so the
    // events of the two readers compare as plain vectors.
    std::vector<std::string> events;

    Status start(const XmlName& name, const XmlAttributes& attributes) override
    {
        // Start tags record the namespace URI in braces before the local name, so the same prefix
        // bound to another URI shows up as a difference.
        std::string e = "<{" + std::string(name.uri) + "}" + std::string(name.local);
        attributes.for_each([&](const XmlName& a, std::string_view value) {
            e += " {" + std::string(a.uri) + "}" + std::string(a.local) + "=" + std::string(value);
        });
        events.push_back(e);
        return {};
    }
    Status end(const XmlName& name) override
    {
        // End tags keep only the local name; the namespace was already recorded in the matching
        // start entry.
        events.push_back("</" + std::string(name.local));
        return {};
    }
    Status text(std::string_view chars) override
    {
        // A text after another text is appended to it. A text split at a piece boundary, e.g. "ab"
        // delivered as "a" then "b", still records as the single entry "Tab".
        if (!events.empty() && events.back().starts_with("T")) {
            events.back() += chars;
        } else {
            events.push_back("T" + std::string(chars));
        }
        return {};
    }
};

struct Outcome {
    bool plain = false;
    bool expat = false;
};

// Reads `xml` both ways, in pieces of each size, and checks that the plain
// reader's events are expat's whenever it reads the text.
Outcome read_both(const std::string& xml, const Limits& limits = {})
{
    Recording by_expat;
    // Expat reads the whole text once, and its events are the reference for every piece size
    // below.
    const bool expat = static_cast<bool>(parse_xml_text(xml, "part", limits, by_expat));
    bool plain = false;
    // The plain reader runs with pieces of 1 byte, 7 bytes and 64 KiB, from every byte apart to
    // each text given here in one piece.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64 * 1024}}) {
        Recording by_plain;
        const bool read = parse_plain_xml_text(xml, limits, by_plain, piece);
        // Only a plain success is compared. Declining is allowed whenever expat reads, but reading
        // is never allowed where expat refuses.
        if (read) {
            EXPECT_TRUE(expat) << "expat refuses what the plain reader read: " << xml;
            EXPECT_EQ(by_plain.events, by_expat.events) << xml;
        }
        // On the first pass `plain` still holds its initial false, so the check starts at the
        // 7-byte pass, and each later verdict must match the one before.
        EXPECT_TRUE(piece == 1 || read == plain) << "the pieces change the verdict: " << xml;
        plain = read;
    }
    // The verdict returned is the 64 KiB one, which the checks above tie to the other piece sizes.
    return {plain, expat};
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string worksheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"urn:r\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r='B1' s=\"3\"><v>1.5</v></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a &amp; b &lt;&gt; &quot;&apos; "
    "&#65;&#x42;&#x1F600; \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 ]] > </t></is></c>"
    "<c r=\"D1\"><f>SUM(A1:C1)&gt;0</f><v>1</v></c><c r = \"E1\" r:id='x&gt;y' /></row>\n\t"
    "<row r=\"2\"/></sheetData></worksheet>\n";

TEST(PlainXml, ReadsWhatWorksheetsHoldAsExpatDoes)
{
    // Each text here must be read by the plain reader, and read_both checks its events against
    // expat's along the way.
    const std::vector<std::string> plain = {declaration + worksheet, worksheet, "<?xml version='1.0'?><a/>",
                                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n<a>\n</a>",
                                            "<a b='\"'>]</a>"};
    for (const std::string& xml : plain) {
        EXPECT_TRUE(read_both(xml).plain) << xml;
    }
}

TEST(PlainXml, DeclinesWhatItDoesNotReadAndEverythingExpatRefuses)
{
    // Well-formed, but not plain: expat reads them.
    const std::vector<std::string> other = {
        "<a><!-- note --></a>",
        "<a><![CDATA[x]]></a>",
        "<a><?pi x?></a>",
        "<a>line\r\nfeed</a>",
        "<a b='tab\there'/>",
        "<a b='line\nfeed'/>",
        "\xef\xbb\xbf<a/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
        "<!DOCTYPE a><a/>",
        "<\xc3\xa9/>",
        "<a/><!-- after -->",
    };
    // Only the plain reader's refusal is asserted for these; expat's verdict is not checked.
    for (const std::string& xml : other) {
        const Outcome o = read_both(xml);
        EXPECT_FALSE(o.plain) << xml;
    }
    // Not well-formed.
    const std::vector<std::string> broken = {
        "<a></b>",
        "<a b='1' b='2'/>",
        "<a b='1'c='2'/>",
        "<a>x]]>y</a>",
        "<a>&nbsp;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#X41;</a>",
        "<a>&#;</a>",
        "<a>& b</a>",
        "<a>\xc0\x80</a>",
        "<a>\xed\xa0\x80</a>",
        "<a>\xef\xbf\xbf</a>",
        "<a>\xf4\x90\x80\x80</a>",
        "<a>\xe2\x82</a>",
        "<a>\x01</a>",
        "<a b='<'/>",
        "<a b=1/>",
        "<a b/>",
        "<a/>x",
        "<a/><b/>",
        "x<a/>",
        "<a>",
        "",
        " <?xml version=\"1.0\"?><a/>",
        "<a><?xml version=\"1.0\"?></a>",
        "<p:a/>",
        "<a xmlns:p=''/>",
        "< a/>",
        "<a></a >x",
        "<a/ >",
    };
    for (const std::string& xml : broken) {
        const Outcome o = read_both(xml);
        // Both checks are needed. The first keeps each case truly broken, and the second, with the
        // check inside read_both, makes the plain reader decline it at every piece size.
        EXPECT_FALSE(o.expat) << "the case is well-formed after all: " << xml;
        EXPECT_FALSE(o.plain) << xml;
    }
}

TEST(PlainXml, DeclinesPastTheLimitsExpatRefusesBy)
{
    // Many attributes in one tag are left to expat, which checks them for
    // repeats without comparing each pair.
    std::string many = "<a";
    for (int i = 0; i < 100000; ++i) {
        many += " a" + std::to_string(i) + "=''";
    }
    many += "/>";
    Recording ignored;
    // Called directly rather than through read_both, so only the plain reader runs on this text of
    // about a megabyte.
    EXPECT_FALSE(parse_plain_xml_text(many, Limits{}, ignored));

    Limits limits;
    // With a depth limit of 3, three nested elements are read and a fourth level is declined.
    limits.max_xml_depth = 3;
    EXPECT_TRUE(read_both("<a><b><c/></b></a>", limits).plain);
    EXPECT_FALSE(read_both("<a><b><c><d/></c></b></a>", limits).plain);
    // The depth limit of 3 stays in place; the 4096-byte attribute value alone is past the 16-byte
    // token limit.
    limits.max_xml_token_bytes = 16;
    EXPECT_FALSE(read_both("<a b='" + std::string(4096, 'x') + "'/>", limits).plain);
}

// Random damage to a worksheet: each damaged text the plain reader reads,
// expat reads the same way.
TEST(PlainXml, DamagedWorksheetsReadAsExpatReadsThemOrDecline)
{
    const std::string original = declaration + worksheet;
    const std::string bytes = "<>/&;#x\"'= ]!?:a1\n\r\t\x80\xc3\xa9\xff";
    // A fixed seed makes the damage, and so any failure, the same on every run.
    std::mt19937 random(36);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string xml = original;
        // Each round makes one to three edits: a replacement, an insertion or a removal of one
        // byte drawn from the pool above. Three removals cannot empty the worksheet, so the modulo
        // by its size never divides by zero.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            const std::size_t at = random() % xml.size();
            const char byte = bytes[random() % bytes.size()];
            switch (random() % 3) {
            case 0:
                xml[at] = byte;
                break;
            case 1:
                xml.insert(at, 1, byte);
                break;
            default:
                xml.erase(at, 1);
                break;
            }
        }
        read += read_both(xml).plain ? 1 : 0;
    }
    // Requiring more than 100 of the 3000 rounds to read keeps the test from passing by declining
    // every damaged text.
    EXPECT_GT(read, 100) << "damage in texts and values keeps a worksheet plain";
}

} // namespace
} // namespace spreadsheet_reader::detail
