/*
 * Checks the workbook settings record three ways: its byte fields and the typed views over them,
 * how it is read from and written to the document's settings map as text keys, and how
 * merge_locale lays it over a user locale. Each document test runs its edits through edit, which
 * commits one transaction per call.
 */
#include "doc/doc_settings.hpp"
#include "doc/effective_conventions.hpp"
#include "doc/doc_values.hpp"
#include "doc/workbook_schema.hpp"

#include "doc_test_support.hpp"

namespace zellix {
namespace {

using automerge::Document;
using automerge::ObjId;
using automerge::Transaction;
using test::edit;
using test::written;

TEST(DocSettingsRecord, UnsetMarkersAndTypedViews)
{
    // A default record holds 2 in time_format and 255 in date_format and currency, the same
    // markers make_doc_settings gives for nullopt.
    const DocSettings unset;
    EXPECT_EQ(unset.time_format, 2);
    EXPECT_EQ(unset.date_format, 255);
    EXPECT_EQ(unset.currency, 255);
    EXPECT_EQ(make_doc_settings(std::nullopt, std::nullopt, std::nullopt), unset);
    const DocSettings set = make_doc_settings(Currency::INR, DateFormat::Long, TimeFormat::H12);
    // The record's fields go time_format, date_format, currency, so H12, Long and INR are stored
    // as 1, 3 and 8.
    EXPECT_EQ(set, (DocSettings{1, 3, 8}));
    EXPECT_EQ(settings_currency(set), Currency::INR);
    // A byte that names no value reads back as nullopt through each view, the same as an unset
    // marker.
    EXPECT_EQ(settings_time_format(DocSettings{7, 4, 9}), std::nullopt);
    EXPECT_EQ(settings_date_format(DocSettings{7, 4, 9}), std::nullopt);
    EXPECT_EQ(settings_currency(DocSettings{7, 4, 9}), std::nullopt);
}

TEST(DocSettingsInDocument, ReadingAcceptsOnlyKnownTexts)
{
    struct Case {
        automerge::ScalarValue currency, date_format, time_format;
        DocSettings expected;
    };
    // Each row puts three raw scalars into the settings map and gives the record a read must
    // return: a leading space leaves currency unset, and the last row, with no text at all, reads
    // as the default record.
    const Case cases[] = {
        {std::string("eur"), std::string("iso"), std::string("h24"), {2, 255, 1}},
        {std::string("GBP"), std::string("Long"), std::string("H12"), {1, 3, 2}},
        {std::string(" USD"), std::string("EU"), std::string("H24"), {0, 2, 255}},
        {std::int64_t{1}, true, automerge::Null{}, {}},
    };
    for (const Case& c : cases) {
        Document doc;
        const DocSettings read = edit(doc, [&](Transaction& tx) {
            const ObjId settings = doc_settings_map(tx);
            test::put(tx, settings, "currency", c.currency);
            test::put(tx, settings, "date_format", c.date_format);
            test::put(tx, settings, "time_format", c.time_format);
            // The read runs in the writing transaction, so it already sees the puts.
            return doc_read_settings(tx);
        });
        EXPECT_EQ(read, c.expected);
    }
}

TEST(DocSettingsInDocument, WritingPutsTextsAndDeletesUnsetKeys)
{
    Document doc;
    // A document with no settings written reads as the default record.
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_read_settings(tx); }), DocSettings{});
    edit(doc, [](Transaction& tx) {
        written(doc_write_settings(tx, make_doc_settings(Currency::CHF, DateFormat::US, TimeFormat::H12)));
    });
    const ObjId settings = edit(doc, [](Transaction& tx) { return doc_settings_map(tx); });
    EXPECT_EQ(doc_get_text(doc, settings, "currency"), "CHF");
    EXPECT_EQ(doc_get_text(doc, settings, "date_format"), "US");
    EXPECT_EQ(doc_get_text(doc, settings, "time_format"), "H12");

    edit(doc, [](Transaction& tx) {
        written(doc_write_settings(tx, make_doc_settings(std::nullopt, DateFormat::ISO, std::nullopt)));
    });
    // Fields left unset are deleted from the map rather than stored as markers, so only
    // date_format remains.
    EXPECT_EQ(doc.keys(settings), std::vector<std::string>{"date_format"});
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_read_settings(tx); }), (DocSettings{2, 0, 255}));
}

TEST(EffectiveConventions, WorkbookSettingsOverTheUserLocale)
{
    const Locale user{Currency::JPY, DateFormat::US, TimeFormat::H12, Measurement::Imperial};
    // Each set field of the workbook settings wins over the user locale; unset ones fall back to
    // it, and a default Locale supplies H24 and USD.
    EXPECT_EQ(merge_locale(user, DocSettings{}), (EffectiveConventions{TimeFormat::H12, DateFormat::US, Currency::JPY}));
    EXPECT_EQ(merge_locale(user, make_doc_settings(Currency::EUR, std::nullopt, TimeFormat::H24)),
              (EffectiveConventions{TimeFormat::H24, DateFormat::US, Currency::EUR}));
    EXPECT_EQ(merge_locale(Locale{}, make_doc_settings(std::nullopt, DateFormat::Long, std::nullopt)),
              (EffectiveConventions{TimeFormat::H24, DateFormat::Long, Currency::USD}));
    // A byte that names no value counts as unset.
    EXPECT_EQ(merge_locale(user, DocSettings{9, 9, 9}), (EffectiveConventions{TimeFormat::H12, DateFormat::US, Currency::JPY}));
}

} // namespace
} // namespace zellix
