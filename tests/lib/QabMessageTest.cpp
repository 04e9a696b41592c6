// The message window's reveal, markup, layout and histories, measured with a monospace stand-in for the
// graphics object (10 units per UTF-16 unit) so that every position is exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/script/QabLib_Message.h"
#include "lib/script/Utf16.h"

namespace tamago::test {
namespace {

// Overrides measuring and drawing, so fastInit can be given a null graphics object and no font is
// needed.
class MonoMessage : public QabLib_Message {
  public:
    std::vector<std::string> drawn;  // "text@x,y r,g,b" (+ " shake")
    std::u16string customLetter;     // a letter this subclass takes over
    std::vector<std::string> customSeen;

    // Returning false tells the base class that the subclass has taken the tag. Each query is
    // logged, including those from the look-ahead.
    bool checkCustomScript(bool) override {
        customSeen.push_back(toUtf8(checkingMozi));
        return checkingMozi != customLetter;
    }
    std::string row(int r) const { return toUtf8(dispstring[r]); }

  protected:
    float measureText(const std::string& utf8) override {
        // Counts UTF-16 units and not characters, so a surrogate pair is 20 wide.
        return 10.0f * static_cast<float>(toUtf16(utf8).size());
    }
    void drawText(const std::string& utf8, float x, float y, int32_t r, int32_t g, int32_t b,
                  bool shake) override {
        // Positions are cut to whole numbers, which loses nothing here because widths and origins
        // are whole.
        drawn.push_back(utf8 + "@" + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)) + " " + std::to_string(r) + "," +
                        std::to_string(g) + "," + std::to_string(b) + (shake ? " shake" : ""));
    }
};

class MessageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Three rows from x 20, y 100, with the centre line at x 300 and 40 between rows. The
        // expected positions in the tests below follow from these numbers.
        m.fastInit(nullptr, 3, 20, 100, 300, 40);
        // Colour 0 white; 3 red; 4 blue.
        for (int i = 0; i < 3; ++i) m.setColor(i, 255);
        // Index 9 is the red channel of colour 3 (3 * 3 + 0), and 12 to 14 are the three channels
        // of colour 4.
        m.setColor(9, 255);
        m.setColor(12, 0), m.setColor(13, 0), m.setColor(14, 255);
    }
    std::vector<std::string> rows() const { return {m.row(0), m.row(1), m.row(2)}; }

    MonoMessage m;
};

TEST_F(MessageTest, RevealsOneCharacterPerCallAndHoldsAtAKeyWait) {
    m.setMessage("T", "ab%wcd");
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "a");
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "ab");
    m.messageProc(1, false);  // reaches the wait
    EXPECT_TRUE(m.isWaiting);
    EXPECT_FALSE(m.isMessageWaiting());
    // The tap has no effect yet, but the call still counts as the first of the five steps. The
    // loop makes three more and the call after it is the fifth.
    m.messageProc(1, true);  // a tap this early is lost
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m.isMessageWaiting()) << "step " << i;
        m.messageProc(1, false);
    }
    m.messageProc(1, false);
    EXPECT_TRUE(m.isMessageWaiting()) << "five steps after the wait was reached";
    EXPECT_EQ(m.row(0), "ab");
    // Releasing the wait uses up this call's single step, so "c" appears only on the next call.
    m.messageProc(1, true);  // accepted: that step is the call's character
    EXPECT_EQ(m.row(0), "ab");
    EXPECT_FALSE(m.isWaiting);
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "abc");
    m.messageProc(1, false);
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "abcd");
    EXPECT_FALSE(m.isActive);
    EXPECT_TRUE(m.isDraw) << "the window stays after the end";
}

TEST_F(MessageTest, AnAutomaticAdvanceAlsoReleasesAKeyWait) {
    m.setWaitCount(1);
    m.setMessage("T", "a%wb");
    m.messageProc(2, false);  // "a", then the wait
    // The third argument asks for the automatic advance. It ends the wait although the tap
    // argument is false.
    m.messageProc(1, false, true);
    // The release shows no character itself; "b" needs the call after it.
    EXPECT_FALSE(m.isWaiting);
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "ab");
}

TEST_F(MessageTest, RevealCountsPerCall) {
    struct Case {
        const char* text;
        // The number of characters a call reveals; 0 asks for an instant reveal.
        int procCount;
        bool tapFirst;
        std::vector<std::vector<std::string>> rowsAfterEachCall;
    };
    // The last case also covers two small rules: "%%" shows one percent sign, and an unknown tag
    // such as %q disappears without a trace.
    const Case cases[] = {
        {"abcdef", 2, false, {{"ab", "", ""}, {"abcd", "", ""}, {"abcdef", "", ""}}},
        // A tap shows the rest of the row and, behind the row change, one more character.
        {"abcd%refgh", 1, true, {{"abcd", "e", ""}, {"abcd", "ef", ""}}},
        // An instant call: the rest of the row and the first character of the next.
        {"abc%rdef%rghi", 0, false, {{"abc", "d", ""}, {"abc", "def", "g"}, {"abc", "def", "ghi"}}},
        {"plain text all in one", 0, false, {{"plain text all in one", "", ""}}},
        // "%S" shows the rest up to the next wait at once.
        {"%Sabc%wdef", 1, false, {{"abc", "", ""}}},
        {"50%% off, %qno tag", 0, false, {{"50% off, no tag", "", ""}}},
    };
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 0, 0, 0, 40);
        w.setMessage("T", c.text);
        for (size_t call = 0; call < c.rowsAfterEachCall.size(); ++call) {
            // The tap goes only into the first call, so later calls show the normal pace again.
            w.messageProc(c.procCount, call == 0 && c.tapFirst);
            EXPECT_EQ((std::vector<std::string>{w.row(0), w.row(1), w.row(2)}), c.rowsAfterEachCall[call])
                << c.text << " after call " << call + 1;
        }
    }
}

TEST_F(MessageTest, RowsWrapPastTheWrapWidthAndAFullWindowWaitsBeforeItScrolls) {
    m.setLineSizeMax(40);  // the fifth character of a row starts a new one
    // At four characters a row the text needs "abcd", "efgh", "ijkl", "m" and "n", two rows more
    // than the window has.
    m.setMessage("T", "abcdefghijklm%rn");
    // An instant call finishes the current row and shows one character of the next, here "e".
    m.messageProc(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"abcd", "e", ""}));
    m.messageProc(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"abcd", "efgh", "i"}));
    // The window is full of rows nobody has been waited for: "m" waits for a tap, however many
    // instant calls come, before row 0 leaves the page.
    for (int call = 0; call < 8; ++call) m.messageProc(0, false);
    // The third instant call completes "ijkl". The others only let the wait ripen and reveal
    // nothing.
    EXPECT_EQ(rows(), (std::vector<std::string>{"abcd", "efgh", "ijkl"})) << "no row lost unread";
    EXPECT_TRUE(m.isMessageWaiting());
    m.messageProc(0, true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"efgh", "ijkl", "m"})) << "row 0 left the page";
    // Row numbers start at 0, so writing goes on in the window's last row after the scroll.
    EXPECT_EQ(m.nowLineNumber, 2);
    EXPECT_EQ(m.addDrawY, 20) << "half the row pitch right after the scroll";
    // "n" scrolls on at once: only "m" is new since the tap.
    m.messageProc(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"ijkl", "m", "n"}));
    EXPECT_EQ(m.addDrawY, 0);
}

TEST_F(MessageTest, AMessageLongerThanTheWindowShowsEveryRowBeforeItScrolls) {
    // Row returns as a writer types them: いち, に, さん are shown and waited on before よん comes.
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> pagesAtEachWait;  // rows when the window waits
    };
    // A page waits once it holds three rows nobody has read and a further row is due. In the
    // second case "g" and "h" are only two new rows after the second tap, so the message ends
    // without a third wait. In the last case %w marks "a" and "b" as read, so "c", "d" and "e"
    // fill the page before "f" has to wait.
    const Case cases[] = {
        {"いち%rに%rさん%rよん%rご", {{"いち", "に", "さん"}}},
        {"a%rb%rc%rd%re%rf%rg%rh", {{"a", "b", "c"}, {"d", "e", "f"}}},
        // A wait of its own counts what is on show as read.
        {"a%rb%w%rc%rd%re%rf", {{"a", "b", ""}, {"c", "d", "e"}}},
    };
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 0, 0, 0, 40);
        w.setMessage("T", c.text);
        std::vector<std::vector<std::string>> pages;
        // The limit keeps a message that does not finish from hanging the test.
        for (int call = 0; call < 200 && w.isActive; ++call) {
            w.messageProc(0, false);
            if (w.isMessageWaiting()) {
                // The rows are copied before the tap, because the tap scrolls them.
                pages.push_back({w.row(0), w.row(1), w.row(2)});
                w.messageProc(0, true);
            }
        }
        EXPECT_EQ(pages, c.pagesAtEachWait) << c.text;
    }
}

TEST_F(MessageTest, AColourRunContinuesOnTheNextRow) {
    m.fastInit(nullptr, 2, 20, 100, 300, 40);
    m.setColor(9, 255);
    // The row change falls inside the run, between "cd" and "ef", so the run has to be split over
    // two rows.
    m.setMessage("T", "ab%is:3:cd%ref%iegh");
    m.messageProc(0, false);
    m.messageProc(0, false);
    m.messageProc(0, false);
    EXPECT_EQ(m.row(0), "abcd");
    EXPECT_EQ(m.row(1), "efgh");
    // A run is stored as colour, start and end, with the end not included: "cd" takes characters 2
    // and 3 of row 0. On row 1 the run begins again at 0.
    EXPECT_EQ((std::vector<int>(m.dispColor[0].begin(), m.dispColor[0].begin() + 3)),
              (std::vector<int>{3, 2, 4}));
    EXPECT_EQ((std::vector<int>(m.dispColor[1].begin(), m.dispColor[1].begin() + 3)),
              (std::vector<int>{3, 0, 2}));
    m.drawMessage();
    // Each x is 20 plus 10 for every character before the segment, so "cd" starts at 40. The
    // second row is one pitch lower, at 140.
    EXPECT_EQ(m.drawn, (std::vector<std::string>{"ab@20,100 255,255,255", "cd@40,100 255,0,0",
                                                 "ef@20,140 255,0,0", "gh@40,140 255,255,255"}));
}

TEST_F(MessageTest, TwoColourRunsDrawAsFiveConsecutiveSegments) {
    // Two runs with plain text before, between and after them make five segments. The plain ones
    // fall back to colour 0.
    m.setMessage("T", "01%is:3:23%ie45%is:4:67%ie89");
    m.messageProc(0, false);
    m.drawMessage();
    EXPECT_EQ(m.drawn,
              (std::vector<std::string>{"01@20,100 255,255,255", "23@40,100 255,0,0", "45@60,100 255,255,255",
                                        "67@80,100 0,0,255", "89@100,100 255,255,255"}));
}

TEST_F(MessageTest, ACentredRowKeepsItsFinalPlaceWhileRevealed) {
    m.setMessage("T", "%hABCD");
    m.messageProc(1, false);
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "AB");
    // The full row "ABCD" is 40 wide and half of that is taken off the centre, which gives 280
    // although only "AB" is on show. Row 1 has no %h and stays at the left edge.
    EXPECT_EQ(m.getDrawX(0), 300 - 40 / 2);
    EXPECT_EQ(m.getDrawX(1), 20);
}

TEST_F(MessageTest, ShakeRunsDrawTheirCharactersShaking) {
    m.setMessage("T", "%vsab%vecd%vsef");
    m.messageProc(0, false);
    // The second run has no closing %ve. It still counts and shakes up to the end of the row.
    ASSERT_EQ(m.vibCount[0], 2);
    EXPECT_EQ(m.vibPos[0][0], (std::array<int32_t, 2>{0, 2}));
    m.drawMessage();
    EXPECT_EQ(m.drawn, (std::vector<std::string>{"ab@20,100 255,255,255 shake", "cd@40,100 255,255,255",
                                                 "ef@60,100 255,255,255 shake"}));
}

TEST_F(MessageTest, TagsCutOffAtTheEndShowAsText) {
    // An unfinished tag is kept letter for letter. In the last case the %w behind the open colour
    // tag is text too and does not start a wait.
    const char* cases[][2] = {
        {"ab%", "ab%"},           {"ab%i", "ab%i"}, {"ab%is", "ab%is"},       {"ab%is:", "ab%is:"},
        {"ab%is:12", "ab%is:12"}, {"ab%v", "ab%v"}, {"ab%is:%w", "ab%is:%w"},
    };
    for (const auto& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 0, 0, 0, 40);
        w.setMessage("T", c[0]);
        // One character per call would finish the longest text, eight characters, well within 20
        // calls.
        for (int i = 0; i < 20 && w.isActive; ++i) w.messageProc(1, false);
        EXPECT_FALSE(w.isActive) << c[0];
        EXPECT_EQ(w.row(0), c[1]) << c[0];
    }
}

TEST_F(MessageTest, KeepWindowAndFinishDecideWhatStaysDrawn) {
    struct Case {
        const char* text;
        bool drawnAtTheEnd;
    };
    // %F hides the window once the message has ended, and %k overrides it so that the window
    // stays.
    for (const Case& c : {Case{"ab", true}, Case{"a%Fb", false}, Case{"a%F%kb", true}}) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 0, 0, 0, 40);
        w.setMessage("T", c.text);
        w.messageProc(0, false);
        w.messageProc(0, false);
        EXPECT_FALSE(w.isActive) << c.text;
        EXPECT_EQ(w.isDraw, c.drawnAtTheEnd) << c.text;
    }
}

TEST_F(MessageTest, ANewPageTagClearsThePage) {
    m.setMessage("T", "ab%rcd%cef");
    m.messageProc(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"ab", "c", ""}));
    // This call gets past "d" and the page change and stops after "e", so "ef" needs a third call.
    m.messageProc(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"e", "", ""})) << "the page change ends the instant reveal";
    m.messageProc(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"ef", "", ""}));
}

TEST_F(MessageTest, TheSubclassSeesEveryTagFirst) {
    m.customLetter = std::u16string(1, u'i');  // (a literal here trips a false -Wrestrict of GCC 12)
    m.setMessage("T", "a%is:3:b%%");
    m.messageProc(0, false);
    // The subclass took "i" and consumed nothing, so "s:3:" shows as text.
    EXPECT_EQ(m.row(0), "as:3:b%");
    // With the letter taken over, the base class opens no colour run for it.
    EXPECT_EQ(m.changeColorCount[0], 0);
    // The reveal and the look-ahead each walk the text, so the two tags are reported twice. An
    // override must expect to be asked more than once for the same tag.
    EXPECT_EQ(m.customSeen, (std::vector<std::string>{"i", "%", "i", "%"})) << "the look-ahead sees them too";
}

TEST_F(MessageTest, TalkingIsReportedForCallsThatShowedCharacters) {
    m.setMessage("T", "a%wb");
    EXPECT_TRUE(m.isTalkStart());
    // Asking clears the flag, so a new message reports its start only once.
    EXPECT_FALSE(m.isTalkStart());
    m.messageProc(1, false);
    EXPECT_TRUE(m.talkingNow);
    m.messageProc(1, false);
    // The second call meets only the wait and shows no character.
    EXPECT_FALSE(m.talkingNow);
}

TEST_F(MessageTest, BackTalkKeepsTheLastSpeakersNewestFirst) {
    m.setBackTalk(2);
    // A speaker is stored when the next message replaces it. "D" is still current, so "C" and "B"
    // fill the two places and "A" has dropped out.
    for (const char* t : {"A", "B", "C", "D"}) m.setMessage(t, "x");
    EXPECT_EQ(m.backTalkCount, 2);
    EXPECT_EQ(m.backTalkTitle, (std::vector<std::string>{"C", "B"}));
}

TEST_F(MessageTest, TheBackLogRingKeepsTheNewestTitledMessages) {
    m.setBackLog(3);
    for (int i = 1; i <= 5; ++i) {
        m.setMessage("T" + std::to_string(i), "line" + std::to_string(i) + "%rmore");
        m.messageProc(0, false);
        // Two instant calls are needed, one for each row of the message.
        m.messageProc(0, false);
        ASSERT_FALSE(m.isActive);
    }
    // This counter runs over all titled messages and does not stop at the ring's size of 3.
    EXPECT_EQ(m.allBackLogNumber, 5);
    EXPECT_EQ(*m.getBackLog(1), (std::vector<std::string>{"line5", "more"}));
    EXPECT_EQ(*m.getBackLogTitle(1), "T5");
    // Number 1 is the newest, so 3 is the oldest one left: five messages in a ring of three leave
    // "T5", "T4" and "T3".
    EXPECT_EQ(*m.getBackLog(3), (std::vector<std::string>{"line3", "more"}));
    // Numbers outside the ring give an empty result, so callers must test it before they
    // dereference it.
    EXPECT_FALSE(m.getBackLog(4));
    EXPECT_FALSE(m.getBackLog(-1));
    EXPECT_EQ(m.getBackLogCount(), 3);

    // A message with an empty title does not move the ring on, so number 1 is still "T5"
    // afterwards.
    m.setMessage("", "untitled");
    m.messageProc(0, false);
    EXPECT_EQ(*m.getBackLog(0), (std::vector<std::string>{" "}));
    EXPECT_EQ(*m.getBackLog(1), (std::vector<std::string>{"line5", "more"}))
        << "untitled messages are not kept";
    m.clearBackLog();
    EXPECT_FALSE(m.getBackLog(1));
}

TEST_F(MessageTest, ABlankRowGoesIntoTheBackLogAsOneSpace) {
    m.setBackLog(2);
    m.setMessage("T", "a%r%rb");
    m.messageProc(0, false);
    m.messageProc(0, false);
    m.messageProc(0, false);
    // The blank row keeps its own entry, so the log has as many rows as the page had.
    EXPECT_EQ(*m.getBackLog(1), (std::vector<std::string>{"a", " ", "b"}));
}

TEST_F(MessageTest, AStoredPageDrawsFromItsRingSlot) {
    // Stored pages depend on both settings: the back-talk size limits which numbers may be drawn,
    // and the back log holds the rows.
    m.setBackTalk(2);
    m.setBackLog(3);
    m.setMessage("A", "first%rpage");
    m.messageProc(0, false);
    m.messageProc(0, false);
    m.drawn.clear();
    // The last two arguments shift the whole page: 20 + 5 = 25 and 100 + 7 = 107, with the second
    // row one pitch lower at 147.
    m.drawBackMessage(1, 5, 7);
    EXPECT_EQ(m.drawn, (std::vector<std::string>{"first@25,107 255,255,255", "page@25,147 255,255,255"}));
    m.drawn.clear();
    m.drawBackMessage(3, 0, 0);
    EXPECT_TRUE(m.drawn.empty()) << "numbers beyond the back-talk size draw nothing";
    // Number 2 is within the back-talk size, but only one message was ever set.
    m.drawBackMessage(2, 0, 0);
    EXPECT_TRUE(m.drawn.empty()) << "an empty ring slot draws nothing";
}

TEST_F(MessageTest, KillingAMessageHidesItAtOnce) {
    m.setMessage("T", "abc%wdef");
    m.messageProc(0, false);
    // The message is killed while it stands at its wait, the state that must not carry over to the
    // next one.
    m.killMessage();
    EXPECT_FALSE(m.isActive);
    EXPECT_FALSE(m.isDraw);
    m.setMessage("T", "x%wy");
    EXPECT_FALSE(m.isWaiting) << "the next message does not start waiting";
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "x");
}

TEST_F(MessageTest, MoreRunsThanARowHoldsAreDropped) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += "%is:3:x%ie%vsy%ve";
    m.setMessage("T", text);
    m.messageProc(0, false);
    // The counts stop at the row's limits however many tags follow, so the extra runs lose their
    // colour or shaking.
    EXPECT_EQ(m.changeColorCount[0], QabLib_Message::COLOR_CHANGE_MAX);
    EXPECT_EQ(m.vibCount[0], QabLib_Message::VIB_MAX);
    m.drawMessage();
    EXPECT_FALSE(m.drawn.empty());
}

TEST_F(MessageTest, SurrogatePairsCountAsTwoUnits) {
    // The literal is split because a hex escape takes in every hex digit behind it, and "b" is
    // one.
    m.setMessage("T",
                 "a\xF0\x9F\x8D\xB3"
                 "b");  // an emoji outside the basic plane
    // Two units are "a" and the first half of the pair. The row already stores that half, but it
    // is left out of the UTF-8 text until the second half arrives.
    m.messageProc(2, false);
    EXPECT_EQ(m.dispstring[0].size(), 2u);
    EXPECT_EQ(m.row(0), "a") << "half a pair is not drawn";
    m.messageProc(1, false);
    EXPECT_EQ(m.row(0), "a\xF0\x9F\x8D\xB3");
}

// --- wrapping ------------------------------------------------------------------------------------

TEST_F(MessageTest, AutomaticWrappingKeepsTheBackLogCentringAndShakeRunsRight) {
    struct Case {
        const char* text;
        std::vector<std::string> log;  // the rows the back log receives
        std::vector<int> x;            // getDrawX of rows 0 and 1 once all is shown
        // Start and end of the shake run in row 1. An end of 0 means the case has none and the
        // check is skipped.
        std::array<int32_t, 2> shakeOfRow1;
    };
    // Six characters fit a row. In the second case %h comes after the wrap and centres only row 1:
    // "GHIJ" is 40 wide, so it starts at 280. In the third, "G" opens row 1, so the shaking "HI"
    // takes positions 1 and 2 there, counted from the row's start and not from the start of the
    // text.
    const Case cases[] = {
        {"ABCDEFGHIJKLM", {"ABCDEF", "GHIJKL", "M"}, {20, 20}, {0, 0}},
        {"ABCDEFGH%hIJ", {"ABCDEF", "GHIJ"}, {20, 300 - 40 / 2}, {0, 0}},
        {"ABCDEFG%vsHI%veJK", {"ABCDEF", "GHIJK"}, {20, 20}, {1, 3}},
    };
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 20, 100, 300, 40);
        w.setLineSizeMax(60);  // the seventh character of a row starts a new one
        w.setBackLog(4);
        w.setMessage("T", c.text);
        for (int i = 0; i < 10 && w.isActive; ++i) w.messageProc(0, false);
        ASSERT_FALSE(w.isActive) << c.text;
        EXPECT_EQ(*w.getBackLog(1), c.log) << c.text;
        EXPECT_EQ((std::vector<int>{w.getDrawX(0), w.getDrawX(1)}), c.x) << c.text;
        if (c.shakeOfRow1[1] > 0) {
            ASSERT_EQ(w.vibCount[1], 1) << c.text;
            EXPECT_EQ(w.vibPos[1][0], c.shakeOfRow1) << c.text;
        }
    }
}

TEST_F(MessageTest, WrappingFollowsJapaneseAndChineseLineBreakingRules) {
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    // Closing punctuation, the small っ and the long-vowel mark ー may not start a row, so they stay
    // at the end of the full one. Two marks in a row both stay, as "、。" shows.
    const Case cases[] = {
        // six characters fit a row; the seventh starts a new one unless it may not start a row
        {"あいうえおか！きく", {"あいうえおか！", "きく", ""}},
        {"あいうえおか、。きく", {"あいうえおか、。", "きく", ""}},
        {"あいうえおかっ", {"あいうえおかっ", "", ""}},
        {"あいうえおかーき", {"あいうえおかー", "き", ""}},
        {"我們一起去吧，好嗎", {"我們一起去吧，", "好嗎", ""}},
        {"あいうえお「かき」", {"あいうえお", "「かき」", ""}},  // an opening bracket never ends a row
        {"あいうえおかきく", {"あいうえおか", "きく", ""}},
    };
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 20, 100, 300, 40);
        w.setLineSizeMax(60);
        w.setBackLog(4);
        w.setMessage("T", c.text);
        for (int i = 0; i < 10 && w.isActive; ++i) w.messageProc(0, false);
        EXPECT_EQ((std::vector<std::string>{w.row(0), w.row(1), w.row(2)}), c.rows) << c.text;
        // The log receives only rows that exist, so the empty window rows are left out of the
        // expected list.
        std::vector<std::string> logged;
        for (const auto& r : c.rows)
            if (!r.empty()) logged.push_back(r);
        EXPECT_EQ(*w.getBackLog(1), logged) << c.text << ": the look-ahead breaks the rows the same way";
    }
}

TEST_F(MessageTest, TheBackLogKeepsEachRowsColourRuns) {
    // (colour, start, end) of the first run of each row the log holds; end 0 reaches the row's end.
    struct Case {
        const char* text;
        std::vector<std::array<int32_t, 3>> firstRuns;
    };
    // In the second case the run covers "bc" in row 0, from 1 to 3, and "de" in row 1, from 0 to
    // 2. A row without a run reads as three zeros.
    const Case cases[] = {
        {"ab%is:3:cd%ie%ref", {{3, 2, 4}, {0, 0, 0}}},
        {"a%is:4:bc%rde%ief", {{4, 1, 3}, {4, 0, 2}}},  // a run open at a row change goes on
        {"plain", {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 0, 0, 0, 40);
        w.setBackLog(4);
        w.setMessage("T", c.text);
        for (int i = 0; i < 10 && w.isActive; ++i) w.messageProc(0, false);
        ASSERT_FALSE(w.isActive) << c.text;
        const auto runs = w.getBackLogColors(1);
        // There is one entry for each row, with or without runs. The sizes must agree before the
        // loop indexes firstRuns.
        ASSERT_EQ(runs.size(), c.firstRuns.size()) << c.text;
        for (size_t r = 0; r < runs.size(); ++r)
            EXPECT_EQ((std::array<int32_t, 3>{runs[r][0], runs[r][1], runs[r][2]}), c.firstRuns[r])
                << c.text << " row " << r;
    }
}

TEST_F(MessageTest, NoRowRunsPastTheWrapWidthButAHangingMark) {
    // Characters are 10 wide: a row holds what fits the width; only closing punctuation goes past it.
    struct Case {
        int width;
        const char* text;
        std::vector<std::string> rows;
    };
    // The limit is inclusive: six characters end exactly at 60 and fit, while at 55 only five do.
    // At width 5 even one character is too wide, but a row keeps its first one, or the text could
    // not move on.
    const Case cases[] = {
        {55, "あいうえおかきく", {"あいうえお", "かきく", ""}},  // the sixth would end at 60
        {60, "あいうえおかきく", {"あいうえおか", "きく", ""}},
        {55, "あいうえお。かき", {"あいうえお。", "かき", ""}},  // "。" hangs, one character past
        {5, "あい", {"あ", "い", ""}},                           // a row's first character always stays
    };
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 3, 20, 100, 300, 40);
        w.setLineSizeMax(c.width);
        w.setMessage("T", c.text);
        for (int i = 0; i < 10 && w.isActive; ++i) w.messageProc(0, false);
        EXPECT_EQ((std::vector<std::string>{w.row(0), w.row(1), w.row(2)}), c.rows)
            << c.width << " " << c.text;
    }
}

TEST_F(MessageTest, ColourRunsPastCharacter255ColourTheCharactersTheyName) {
    struct Case {
        int before;  // plain characters before the run
        std::string expectRun;
    };
    // The starts lie on both sides of 256. A position cut to eight bits would turn 300 into 44 and
    // 256 into 0, and the colour would land on the plain characters before the run.
    const Case cases[] = {{300, "XY"}, {256, "XY"}, {250, "XY"}, {0, "XY"}};
    for (const Case& c : cases) {
        MonoMessage w;
        w.fastInit(nullptr, 1, 0, 0, 0, 40);
        // Wide enough that even 304 characters, 3040 units, stay in the window's single row.
        w.setLineSizeMax(1 << 20);
        w.setColor(9, 255);
        w.setMessage("T", std::string(size_t(c.before), 'a') + "%is:3:XY%iebb");
        w.messageProc(0, false);
        w.drawMessage();
        std::vector<std::string> red;
        for (const auto& d : w.drawn)
            if (d.find(" 255,0,0") != std::string::npos) red.push_back(d.substr(0, d.find('@')));
        // Exactly one red segment may appear and it must hold the two named characters, so a
        // shifted or split run fails.
        EXPECT_EQ(red, std::vector<std::string>{c.expectRun}) << c.before << " characters before the run";
    }
}

}  // namespace
}  // namespace tamago::test
