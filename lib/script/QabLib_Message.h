// The message window: reveals a marked-up text a few characters (UTF-16 units) per frame in a fixed
// number of rows, wrapping and scrolling rows, stopping at key waits, colouring runs, centring rows and
// shaking runs, and keeps the last speakers' titles (back talk) and a ring of past messages (back log).
//
// Markup: "%" and a letter. r line return, w key wait, is<sep>N: open colour N, ie close it, c new
// page, vs / ve shake on / off, k keep the window after the end, F hide the window, S show the rest up
// to the next wait at once, h centre this row, %% a literal "%". A subclass sees every tag first in
// checkCustomScript (the adventure window adds its own letters there).
//
// Owner's order: construct, fastInit, optionally setColor / setWaitCount / setBackLog / setBackTalk;
// then setMessage per message and, each frame, messageProc then drawMessage (inside the
// immediate-mode pass). isMessageWaiting says the player is being waited for; isActive turning false
// says the message has ended.
//
// Texts are UTF-8 at the interface (titles, messages, back log) and UTF-16 inside, where the positions
// and counts of the markup live. Measuring and drawing go through measureText and drawText, which use
// the graphics object and which a subclass (or a test) may replace.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/script/Utf16.h"

namespace tamago {

class QabLib_Graphics;

class QabLib_Message {
  public:
    static constexpr int32_t COLOR_CHANGE_MAX = 5;
    static constexpr int32_t VIB_MAX = 5;
    static constexpr int32_t TEMP_BACK_LOG_MAX = 50;

    // (colour, start, end) per run. Positions are whole numbers, so runs in rows longer than 255
    // characters colour the characters they name.
    using ColorRuns = std::array<int32_t, 3 * COLOR_CHANGE_MAX>;
    using ShakeRuns = std::array<std::array<int32_t, 2>, VIB_MAX>;  // (start, end) per run

    QabLib_Message();
    virtual ~QabLib_Message() = default;

    void fastInit(QabLib_Graphics* g, int32_t max, int32_t x, int32_t y, int32_t center, int32_t lineSize);

    virtual void resume() {}
    // Line breaking: closing punctuation and small kana never start a row (they hang past the wrap
    // width), an opening bracket never ends one.
    static bool neverStartsARow(char16_t c);
    static bool neverEndsARow(char16_t c);

    // Waiting at a key wait and ready to take the tap.
    virtual bool isMessageWaiting() { return isWaiting && keyWaitCount <= 0; }
    virtual void setPosition(int32_t x, int32_t y, int32_t center);
    virtual void setLineSize(int32_t size) { lineSize = size; }
    virtual void setRowMax(int32_t max);
    virtual void setLineSizeMax(int32_t max) { lineSizeMax = max; }
    // `num` is an entry of the colour table (3 per colour number: red, green, blue).
    virtual void setColor(int32_t num, int32_t color);
    virtual void setMessage(const std::string& title, const std::string& message);
    virtual bool isTalkStart();
    virtual void setBackTalk(int32_t backMaxNumber);
    virtual void clearBackTalk() { backTalkCount = 0; }
    virtual void setBackLog(int32_t logMaxNumber);
    // 0: the message on screen; n >= 1: the n-th most recent stored message. None outside 0..logMaxNumber
    // or for a slot never filled.
    virtual std::optional<std::vector<std::string>> getBackLog(int32_t backNumber);
    // Messages stored (at most the ring's size), plus one while a message is active.
    virtual int32_t getBackLogCount();
    virtual std::optional<std::string> getBackLogTitle(int32_t backNumber);
    // The colour runs of each row of entry `backNumber` (as getBackLog numbers them; empty outside).
    std::vector<ColorRuns> getBackLogColors(int32_t backNumber) const;
    virtual void clearBackLog() { clearBackLog(true); }
    virtual void clearBackLog(bool make);
    virtual void clearMessage(bool makeNext);
    virtual void messageProc(int32_t procCount, bool goNext) { messageProc(procCount, goNext, false); }
    // procCount characters (0 or less: at once up to the next wait, row change or end); goNext is the
    // player's tap this frame; goWaitNext an automatic advance that also releases key waits.
    virtual void messageProc(int32_t procCount, bool goNext, bool goWaitNext);
    virtual void killMessage();
    // Sees "%" + letter first: checkingMozi holds the letter, checkCount is just behind it. Answer false
    // when handled (the tag's arguments consumed), true to let the built-in tags have it.
    virtual bool checkCustomScript(bool goNext) = 0;
    virtual void setWaitCount(int32_t count) { keyWaitSetCount = count; }
    virtual std::string getNextMozi(bool addCount) { return getNextMozi(0, 1, addCount); }
    virtual std::string getNextMozi(int32_t offset, int32_t length, bool addCount);
    // Decimal number up to the next ":", low 8 bits.
    virtual int32_t getNextInt();
    // The text up to the next ":" (at least one character); checkCount moves behind the ":". Without a
    // ":" the rest of the message.
    virtual std::string getNextstring();
    virtual bool MessageFinish();
    virtual int32_t getDrawX(int32_t num);
    // Counted wide and held to the int range: a script may set any line size, and far off screen is as
    // good as overflowed.
    virtual int32_t getDrawY(int32_t num) {
        const int64_t y = int64_t(defY) + int64_t(num) * lineSize;
        return int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    }
    virtual void setShadow(int32_t color, int32_t addX, int32_t addY);
    virtual void drawMessage();
    virtual void drawBackMessage(int32_t backNumber, int32_t addX, int32_t addY);
    virtual bool Strcmp(std::string_view moji1, std::string_view moji2);

    // --- fields ------------------------------------------------------------------------------------
    QabLib_Graphics* g = nullptr;
    int32_t rowMax = 0;
    std::string title;
    std::string lastTitle;
    std::u16string message;
    std::u16string checkingMozi;
    int32_t checkCount = 0;
    std::vector<std::u16string> dispstring;  // rowMax + 1
    int32_t entryedMoziCount = 0;
    int32_t nowLineSize = 0;
    int32_t lineSizeMax = 512;
    std::vector<ColorRuns> dispColor;       // rowMax + 1
    std::vector<int32_t> changeColorCount;  // rowMax + 1
    bool isActive = false;
    std::vector<char> fCenter;      // rowMax, bool
    std::vector<int32_t> vibCount;  // rowMax
    std::vector<ShakeRuns> vibPos;  // rowMax
    bool isDraw = false;
    bool isKeepWindow = false;
    bool isWaiting = false;
    bool goNextWait = false;
    bool isColorChange = false;
    int32_t addDrawY = 0;
    int32_t nowLineNumber = 0;
    int32_t keyWaitCount = 0;
    int32_t keyWaitSetCount = 5;
    int32_t lineSize = 0;
    int32_t defX = 0, defY = 0;
    int32_t centerX = 0;
    std::array<int32_t, 64> colors{};
    bool talkingNow = false;
    bool talkStartNow = false;
    int32_t fontSize = 28;
    int32_t defaultColor = 0;
    int32_t shadowColor = 0, shadowX = 0, shadowY = 0, shadowKind = 0;
    float vibDrawX = 0;
    int32_t vibDrawCount = 0;
    float vibDrawW = 0;
    bool keepBackTalk = false;
    int32_t backMaxNumber = 0;
    int32_t backTalkCount = 0;
    std::vector<std::string> backTalkTitle;
    std::vector<std::optional<std::vector<std::string>>> backLog;
    std::vector<std::optional<std::string>> backLogTitle;
    std::vector<std::vector<ColorRuns>> backLogColor;             // per entry, per row
    std::array<ColorRuns, TEMP_BACK_LOG_MAX> tempBackLogColor{};  // the rows of the message on show
    std::array<std::string, TEMP_BACK_LOG_MAX> tempBackLog;
    int32_t tempBackLogCount = 0;
    int32_t logMaxNumber = 0;
    int32_t satBackLogCount = 0;
    int32_t allBackLogNumber = 0;
    std::vector<std::u16string> analyzed_dispstring;  // rowMax + 1
    std::vector<std::u16string> back_dispstring;
    std::vector<ColorRuns> back_dispColor;
    std::vector<int32_t> back_changeColorCount;
    std::vector<char> back_fCenter;
    std::vector<int32_t> back_vibCount;
    std::vector<ShakeRuns> back_vibPos;
    bool nowAnalyze = false;
    bool isKill = false;

  protected:
    virtual void entryBackLog();
    // Width in logical units of UTF-8 text at the window's font size. A null graphics object measures 0.
    virtual float measureText(const std::string& utf8);
    // Draws one segment of a row with its top-left at (x, y) in colour (r, g, b). `shake` asks for the
    // shaking look (the default draws each character displaced a little, changing every frame).
    virtual void drawText(const std::string& utf8, float x, float y, int32_t r, int32_t gr, int32_t b,
                          bool shake);
    // Red, green and blue of colour number n (the default colour for numbers beyond the table).
    std::array<int32_t, 3> colorOf(int32_t n) const;

  private:
    void messageAnalyze(int32_t procCount, bool goNext, bool goWaitNext, bool analyzeOnly);
    // The built-in tags; false when the step does not count.
    bool checkScript(int32_t procCount, bool advance, bool analyzeOnly);
    // `consumed`: how many units of the text the character took (2 for "%%").
    void normalTalkMoji(int32_t procCount, bool analyzeOnly, int32_t consumed);

    // Before a new row that would scroll unread rows away: true (and the read position set back by
    // `consumed`) while the window waits for the player.
    bool holdBeforeScroll(int32_t consumed);
    int32_t rowsSinceWait_ = 1;  // rows on show not yet waited on (begun since the last wait)
    bool advanceNow_ = false;    // the player (or auto) moves on in this step
    void lineReturn(int32_t procCount, bool analyzeOnly);
    void makeNextstringImage();
    void DrawStringColor(int32_t row, const std::u16string& text, float x, float y, const ColorRuns& runs);
    void drawVibstring(int32_t row, int32_t length, bool vib);
    // A tag whose letters run past the end of the text: from its "%" on, the rest shows as text.
    bool showRestAsText(int32_t tagStart);
    float widthOf(std::u16string_view text) { return measured(toUtf8(text)); }
    // measureText through a small cache: the same row segments are measured every frame.
    float measured(const std::string& utf8);

    std::unordered_map<std::string, float> widths_;
    float widthsScale_ = 0;
    int32_t widthsFont_ = 0;
    int32_t literalFrom_ = -1;  // characters from here on are plain text (a cut-off tag)
    uint32_t shakeFrame_ = 0;
};

}  // namespace tamago
