/*
 * Tests EditCore, the caret and selection state of a UTF-8 text editor. Motions move the caret by
 * grapheme cluster, word or line, and an extending motion keeps the anchor in place. Inserts and
 * deletes do not touch the text: they return an Edit, which the caller applies with apply_edit and
 * then follows with clamp_to. Each sample lists its text as clusters, so the expected byte
 * boundaries are computed rather than written out.
 */
#include "varo_text_edit/edit_core.hpp"
#include "varo_text_edit/text_boundaries.hpp"

#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace varo_ui::text_edit {
namespace {

// A text given as the clusters a reader sees as single characters.
struct Sample {
    const char* name;
    std::vector<std::string> clusters;

    std::string text() const { return std::accumulate(clusters.begin(), clusters.end(), std::string()); }

    // The byte offsets between clusters, from 0 to the text's size.
    std::vector<std::size_t> boundaries() const
    {
        // Example: the "ascii" sample has five one-byte clusters, giving 0, 1, 2, 3, 4, 5.
        std::vector<std::size_t> out{0};
        for (const std::string& cluster : clusters) {
            out.push_back(out.back() + cluster.size());
        }
        return out;
    }
};

const std::vector<Sample>& samples()
{
    // Built once on first use and shared by every test that loops over the samples.
    static const std::vector<Sample> table = {
        {"ascii", {"a", "b", " ", "1", "!"}},
        {"multi-byte", {"d", "\xC3\xAD", "a", " ", "\xE6\x97\xA5", "\xE6\x9C\xAC", "\xF0\x9D\x84\x9E"}}, // día 日本 𝄞
        {"combining marks", {"e\xCC\x81", "x", "a\xCC\x8A\xCC\x81", "o\xCC\x88"}}, // é x ǻ ö, decomposed
        {"emoji ZWJ", {"a", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", // family
                       "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", // flag FR
                       "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "b"}}, // thumbs up, skin tone
        {"hebrew", {"\xD7\xA9", "\xD7\x9C", "\xD7\x95", "\xD7\x9D", " ", "1", "2"}}, // שלום 12
        {"arabic with harakat", {"\xD9\x85\xD9\x8E", "\xD8\xB1\xD9\x92", "\xD8\xAD\xD9\x8E", "\xD8\xA8\xD9\x8B", "\xD8\xA7"}}, // مَرْحَبًا
    };
    return table;
}

TEST(EditCore, RightAndLeftStepOverWholeClusters)
{
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const std::string text = sample.text();
        const std::vector<std::size_t> expected = sample.boundaries();

        EditCore core = EditCore::at(text, 0);
        std::vector<std::size_t> forward{core.caret};
        // One step more than there are clusters, so the last press comes at the end of the text
        // and must not move the caret; only changed positions are recorded.
        for (std::size_t step = 0; step < sample.clusters.size() + 1; ++step) {
            core.motion(text, Motion::right, false);
            ASSERT_TRUE(is_char_boundary(text, core.caret));
            if (core.caret != forward.back()) {
                forward.push_back(core.caret);
            }
        }
        EXPECT_EQ(forward, expected);
        // A non-extending motion keeps the anchor on the caret.
        EXPECT_EQ(core.anchor, core.caret);

        std::vector<std::size_t> backward{core.caret};
        for (std::size_t step = 0; step < sample.clusters.size() + 1; ++step) {
            // Extending leaves the anchor at the text's end while the caret walks back to 0.
            core.motion(text, Motion::left, true);
            if (core.caret != backward.back()) {
                backward.push_back(core.caret);
            }
        }
        EXPECT_EQ(std::vector<std::size_t>(backward.rbegin(), backward.rend()), expected);
        // After walking back to 0, the selection spans the whole text.
        EXPECT_EQ(core.range(), (ByteRange{0, text.size()})); // extended all the way back
    }
}

TEST(EditCore, DeletesRemoveOneClusterEachAndReportTheBytes)
{
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const std::vector<std::size_t> bounds = sample.boundaries();

        std::string text = sample.text();
        EditCore core = EditCore::at(text, text.size());
        // i-- > 0 counts from the last cluster down to 0 without the unsigned index wrapping.
        for (std::size_t i = sample.clusters.size(); i-- > 0;) {
            const Edit edit = core.delete_backward(text);
            // Each backward delete removes exactly the cluster before the caret: offset bounds[i],
            // length of that cluster in bytes.
            EXPECT_EQ(edit, (Edit{bounds[i], sample.clusters[i].size(), ""}));
            apply_edit(text, edit);
            // clamp_to runs after the edit is applied, because the core does not see the shortened
            // text on its own.
            core.clamp_to(text);
            EXPECT_EQ(core.caret, bounds[i]);
        }
        EXPECT_TRUE(text.empty());
        // Deleting in an empty text yields an Edit that changes nothing.
        EXPECT_TRUE(core.delete_backward(text).changes_nothing());

        text = sample.text();
        core = EditCore::at(text, 0);
        for (std::size_t i = 0; i < sample.clusters.size(); ++i) {
            const Edit edit = core.delete_forward(text);
            // The caret stays at 0, so every forward delete starts at offset 0.
            EXPECT_EQ(edit, (Edit{0, sample.clusters[i].size(), ""}));
            apply_edit(text, edit);
            core.clamp_to(text);
        }
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(core.delete_forward(text).changes_nothing());
    }
}

TEST(EditCore, ACaretPlacedInsideAClusterNeverSplitsIt)
{
    const std::string text = "xe\xCC\x81y"; // x, e + combining acute, y
    // Byte 3 is inside the two-byte combining mark: clamping goes back to 2,
    // which is between the e and its mark, a character boundary but no
    // cluster boundary.
    EditCore core = EditCore::at(text, 3);
    EXPECT_EQ(core.caret, 2u);

    EditCore left = core;
    left.motion(text, Motion::left, false);
    // Left goes to 1, before the "e", and right goes to 4, after its mark: both moves leave the
    // split cluster.
    EXPECT_EQ(left.caret, 1u);
    EditCore right = core;
    right.motion(text, Motion::right, false);
    EXPECT_EQ(right.caret, 4u);

    EditCore back = core;
    // Both directions delete the whole cluster, bytes 1 to 4 (offset 1, length 3), not just half
    // of it.
    EXPECT_EQ(back.delete_backward(text), (Edit{1, 3, ""}));
    EditCore forward = core;
    EXPECT_EQ(forward.delete_forward(text), (Edit{1, 3, ""}));

    // A stale caret beyond a text the caller shortened is brought back.
    EditCore stale{40, 40, false};
    stale.clamp_to(text);
    EXPECT_EQ(stale.caret, text.size());
}

TEST(EditCore, InsertReplacesTheSelection)
{
    std::string text = "h\xC3\xA9llo world"; // héllo world
    EditCore core = EditCore::at(text, 0);
    core.motion(text, Motion::word_right, true); // selects "héllo"
    // The accented letter takes two bytes, so the five-letter word spans bytes 0 to 6.
    EXPECT_EQ(core.range(), (ByteRange{0, 6}));

    const Edit edit = core.insert(text, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"); // שלום
    EXPECT_EQ(edit, (Edit{0, 6, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}));
    apply_edit(text, edit);
    core.clamp_to(text);
    EXPECT_EQ(text, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world");
    // The caret sits after the 8 inserted bytes, with the selection gone.
    EXPECT_EQ(core.caret, 8u);
    EXPECT_FALSE(core.has_selection());
    EXPECT_TRUE(core.caret_moved);

    // Invalid bytes in typed text never reach the text.
    const Edit bad = core.insert(text, "a\xFF" "b\xE2\x82");
    // Each invalid sequence is replaced by the same three-byte replacement sequence: the lone byte
    // gives one, and the two trailing bytes give two.
    EXPECT_EQ(bad.inserted, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");

    // A selection is deleted whole, in either direction.
    core.select_all(text);
    // With a selection, delete_forward removes the whole selection instead of one cluster.
    EXPECT_EQ(core.delete_forward(text), (Edit{0, text.size(), ""}));
}

TEST(EditCore, LeftAndRightCollapseASelectionUnlessExtending)
{
    const std::string text = "abcdef";
    EditCore core{1, 4, false};
    EditCore left = core;
    left.motion(text, Motion::left, false);
    // Without extension, left collapses to the selection's start and right to its end, without
    // moving a further character.
    EXPECT_EQ(left.range(), (ByteRange{1, 1}));
    EditCore right = core;
    right.motion(text, Motion::right, false);
    EXPECT_EQ(right.range(), (ByteRange{4, 4}));
    EditCore extended = core;
    extended.motion(text, Motion::left, true);
    EXPECT_EQ(extended.anchor, 1u);
    // Extension moves the caret one cluster left and keeps the anchor.
    EXPECT_EQ(extended.caret, 3u);
}

TEST(EditCore, WordAndLineMotions)
{
    struct Case {
        const char* text;
        std::size_t from;
        Motion motion;
        std::size_t to;
    };
    const std::string mixed = "=SUM(A1, b\xC3\xA9ta)  end"; // =SUM(A1, béta)  end
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"; // שלום עולם
    // Offsets are in bytes. The Hebrew letters take two bytes each, so the first word ends at 8
    // and the second starts at 9, after the space.
    const Case cases[] = {
        {mixed.c_str(), 0, Motion::word_right, 4},   // past "=" to the end of SUM
        {mixed.c_str(), 4, Motion::word_right, 7},   // over "(" to the end of A1
        {mixed.c_str(), 7, Motion::word_right, 14},  // béta (é is two bytes)
        {mixed.c_str(), 14, Motion::word_right, 20}, // end
        {mixed.c_str(), 20, Motion::word_right, 20},
        {mixed.c_str(), 20, Motion::word_left, 17},
        {mixed.c_str(), 17, Motion::word_left, 9},
        {mixed.c_str(), 11, Motion::word_left, 9}, // from inside a word to its start
        {mixed.c_str(), 1, Motion::word_left, 0},
        {hebrew.c_str(), 0, Motion::word_right, 8},
        {hebrew.c_str(), hebrew.size(), Motion::word_left, 9},
        {"one\ntwo three\nfour", 6, Motion::home, 4},
        {"one\ntwo three\nfour", 6, Motion::end, 13},
        {"one\ntwo three\nfour", 4, Motion::home, 4},
        {"single line", 3, Motion::end, 11},
        {"single line", 3, Motion::home, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        EditCore core = EditCore::at(c.text, c.from);
        core.motion(c.text, c.motion, false);
        EXPECT_EQ(core.caret, c.to);
        // Every case moves without extending, so the anchor must follow the caret.
        EXPECT_EQ(core.anchor, c.to);
    }
}

} // namespace
} // namespace varo_ui::text_edit
