// The message window's reveal: steps over the marked-up text, the built-in tags, key waits, line
// returns and scrolling, the look-ahead of each new row, page clearing, back talk and the back log.
// Drawing is in QabLib_MessageDraw.cpp.
#include "lib/script/QabLib_Message.h"

#include <algorithm>
#include <charconv>

#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/script/Utf16.h"

namespace tamago {

namespace {

// A reveal call ends long before this; it only guards against a subclass tag that never moves on.
constexpr int32_t kMaxStepsPerCall = 1 << 20;

}  // namespace

QabLib_Message::QabLib_Message() = default;

// Both logs are off after this (logMaxNumber 0, keepBackTalk false), so setBackLog and setBackTalk
// belong after it. keepBackTalk must be false before setRowMax, which would otherwise set up the
// back talk again.
void QabLib_Message::fastInit(QabLib_Graphics* graphics, int32_t max, int32_t x, int32_t y, int32_t center,
                              int32_t size) {
    talkingNow = talkStartNow = false;
    keepBackTalk = false;
    backTalkCount = 0;
    logMaxNumber = 0;
    backLog.clear();
    backLogTitle.clear();
    tempBackLogCount = satBackLogCount = allBackLogNumber = 0;
    shadowKind = shadowColor = shadowX = shadowY = 0;
    nowAnalyze = isKill = false;
    isWaiting = goNextWait = isColorChange = false;
    g = graphics;
    keyWaitSetCount = 5;
    fontSize = 28;
    defaultColor = 0;
    isActive = false;
    isDraw = isKeepWindow = false;
    title.clear();
    message.clear();
    setRowMax(max);
    lineSizeMax = 512;
    setPosition(x, y, center);
    setLineSize(size);
}

void QabLib_Message::setPosition(int32_t x, int32_t y, int32_t center) {
    defX = x;
    defY = y;
    centerX = center;
}

// Reallocates every per-row array and so drops the rows on show, their colours, centring and shake
// runs. The text and colour arrays get one row more than the window, the spare row that lineReturn
// scrolls in; centring and shake have no spare. A count below 1 becomes 1.
void QabLib_Message::setRowMax(int32_t max) {
    rowMax = std::max(1, max);
    const auto rows = static_cast<size_t>(rowMax);
    dispstring.assign(rows + 1, {});
    analyzed_dispstring.assign(rows + 1, {});
    dispColor.assign(rows + 1, ColorRuns{});
    changeColorCount.assign(rows + 1, 0);
    fCenter.assign(rows, 0);
    vibCount.assign(rows, 0);
    vibPos.assign(rows, ShakeRuns{});
    nowLineNumber = std::min(nowLineNumber, rowMax - 1);
    // The back talk starts again empty at its old length.
    if (keepBackTalk) setBackTalk(backMaxNumber);
}

void QabLib_Message::setColor(int32_t num, int32_t color) {
    if (num >= 0 && num < static_cast<int32_t>(colors.size())) colors[num] = color;
}

// Three zeros turn the shadow off. Colour 0 with an offset, such as (0, 2, 2), still gives a
// shadow.
void QabLib_Message::setShadow(int32_t color, int32_t addX, int32_t addY) {
    if (color != 0 || addX != 0 || addY != 0) {
        shadowColor = color;
        shadowX = addX;
        shadowY = addY;
        shadowKind = 1;
    } else {
        shadowKind = 0;
    }
}

bool QabLib_Message::Strcmp(std::string_view moji1, std::string_view moji2) {
    return QabLib_GSystem::Strcmp(moji1, moji2) != 0;
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

void QabLib_Message::setMessage(const std::string& newTitle, const std::string& text) {
    title = newTitle;
    // UTF-16, so checkCount and the tag offsets count code units, not bytes.
    message = toUtf16(text);
    checkCount = 0;
    literalFrom_ = -1;
    // A message killed at a key wait must not leave the next one waiting before it has begun.
    isWaiting = false;
    isColorChange = false;
    isDraw = isKeepWindow = true;
    // The reading position must be back at 0 by now, because this runs the look-ahead of the first
    // row. lastTitle still holds the previous message's title here, and that is the one the back
    // talk takes; it changes just after.
    clearMessage(true);
    lastTitle = newTitle;
    isActive = true;
    talkStartNow = true;
}

// Reading the flag clears it: the first call after setMessage returns true, later ones false.
bool QabLib_Message::isTalkStart() {
    const bool started = talkStartNow;
    talkStartNow = false;
    return started;
}

// The message stops where it is, without entryBackLog; messageProc does nothing more until
// setMessage makes it active again.
void QabLib_Message::killMessage() {
    if (!isActive) return;
    isActive = isDraw = goNextWait = false;
}

bool QabLib_Message::MessageFinish() {
    isDraw = isKeepWindow = false;
    title.clear();
    return false;
}

// Starts an empty page at the current reading position, both for a new message and for "%c" in the
// middle of one. With makeNext the first row's look-ahead runs at once, so message and checkCount
// must already be set.
void QabLib_Message::clearMessage(bool makeNext) {
    nowLineNumber = 0;
    // The empty first row counts as one row shown since the last wait.
    rowsSinceWait_ = 1;
    entryedMoziCount = 0;
    nowLineSize = 0;
    std::fill(fCenter.begin(), fCenter.end(), 0);
    std::fill(vibCount.begin(), vibCount.end(), 0);
    if (keepBackTalk && backMaxNumber > 0) {
        // Moves each title one place back, so the newest is at index 0 and the oldest is
        // overwritten: with room for three, C B A becomes D C B.
        std::rotate(backTalkTitle.rbegin(), backTalkTitle.rbegin() + 1, backTalkTitle.rend());
        backTalkTitle[0] = lastTitle;
        backTalkCount = std::min(backTalkCount + 1, backMaxNumber);
    }
    std::fill(dispColor.begin(), dispColor.end(), ColorRuns{});
    std::fill(changeColorCount.begin(), changeColorCount.end(), 0);
    std::fill(dispstring.begin(), dispstring.end(), std::u16string());
    checkingMozi.clear();
    if (makeNext) makeNextstringImage();
}

void QabLib_Message::messageProc(int32_t procCount, bool goNext, bool goWaitNext) {
    if (isActive) messageAnalyze(procCount, goNext, goWaitNext, false);
}

// ---------------------------------------------------------------------------------------------
// One reveal call
// ---------------------------------------------------------------------------------------------

void QabLib_Message::messageAnalyze(int32_t procCount, bool goNext, bool goWaitNext, bool analyzeOnly) {
    nowAnalyze = analyzeOnly;
    // A count below 1 or a tap runs on without the step limit until something clears goNextWait.
    // At a key wait it is not set, so the call ends after its normal number of steps.
    if (!isWaiting && (procCount < 1 || goNext)) goNextWait = true;
    talkingNow = false;
    int32_t steps = 0;
    bool firstStep = true;
    for (int32_t guard = 0; guard < kMaxStepsPerCall; ++guard) {
        // The tap counts for the first step only, so one tap cannot pass two waits in a call;
        // goWaitNext holds for every step.
        const bool stepGoNext = firstStep && goNext;
        firstStep = false;
        advanceNow_ = stepGoNext || goWaitNext;
        // The end is noticed on the step after the last character. Two characters at procCount 2
        // fill one call and the message ends in the next; at procCount 3 it ends in the same call.
        if (checkCount >= static_cast<int32_t>(message.size()) || isKill) {
            // The end of the message.
            checkingMozi.clear();
            if (!analyzeOnly) isActive = false;
            isKill = false;
            isDraw = isKeepWindow;
            goNextWait = false;
            if (!analyzeOnly) entryBackLog();
            break;
        }
        addDrawY = 0;
        const int32_t at = checkCount;
        checkingMozi.assign(1, message[checkCount++]);
        // From literalFrom_ on, "%" is plain text. It is a position, not a switch, so a broken tag
        // met by the look-ahead does not affect good tags before it when the reveal reads them.
        if (checkingMozi[0] != u'%' || (literalFrom_ >= 0 && at >= literalFrom_)) {
            normalTalkMoji(procCount, analyzeOnly, 1);
        } else if (checkCount >= static_cast<int32_t>(message.size())) {
            showRestAsText(at);  // a "%" with no letter behind it
        } else {
            checkingMozi.assign(1, message[checkCount++]);
            // False means the tag is done and costs no step; true hands the letter on to
            // checkScript. A subclass that returns true must leave checkCount alone, since
            // checkScript finds the tag's start at checkCount - 2.
            if (!checkCustomScript(stepGoNext)) continue;
            if (!checkScript(procCount, stepGoNext || goWaitNext, analyzeOnly)) continue;
        }
        // Tags leave checkingMozi empty, so they add nothing to the row. Index rowMax is the spare
        // row and still valid.
        if (!checkingMozi.empty() && nowLineNumber >= 0 && nowLineNumber <= rowMax) {
            dispstring[nowLineNumber] += checkingMozi;
            ++entryedMoziCount;
            nowLineSize = static_cast<int32_t>(widthOf(dispstring[nowLineNumber]));
        }
        ++steps;
        // At procCount 3 a call shows three characters; colour or shake tags between them are
        // free, because they went round by continue.
        if (steps >= procCount && !goNextWait) break;
    }
    nowAnalyze = false;
}

// Used for a tag cut off by the end of the message: goes back to just behind its "%", shows that
// as a character and lets the rest follow as text. With "ab%i" the row ends as "ab%i". The result
// is true so that the caller adds the "%" and counts a step.
bool QabLib_Message::showRestAsText(int32_t tagStart) {
    literalFrom_ = tagStart;
    checkCount = tagStart + 1;
    checkingMozi = u"%";
    normalTalkMoji(0, nowAnalyze, 1);
    return true;
}

// Decides whether the character in checkingMozi fits the row, and starts a new row first if not.
// consumed is how many code units it took in the message, 1 or 2 for "%%", so that the position
// can be moved back exactly before it. On return checkingMozi holds what messageAnalyze is to
// append, or is empty.
void QabLib_Message::normalTalkMoji(int32_t procCount, bool analyzeOnly, int32_t consumed) {
    const char16_t c = checkingMozi.empty() ? u'\0' : checkingMozi[0];
    // A character that would take the row past the wrap width starts a new one, so that no row runs
    // past it (a row's first character always stays).
    const bool inRow = entryedMoziCount > 0 && nowLineNumber >= 0 && nowLineNumber <= rowMax;
    // With a wrap width of 512 and characters 28 wide, 18 fill 504 and the 19th would make 532, so
    // it wraps. An opening bracket in 18th place wraps too, since 476 plus twice 28 is also 532.
    bool wrap = inRow && widthOf(dispstring[nowLineNumber] + checkingMozi) > static_cast<float>(lineSizeMax);
    // Line-breaking rules of Japanese and Chinese: closing punctuation and small kana never start a
    // row (they hang past the wrap width instead, into the window's padding), and an opening bracket
    // never ends one (it starts the next row when the character after it would wrap).
    if (wrap && neverStartsARow(c)) wrap = false;
    // (The character after the bracket is taken to be as wide as the bracket.)
    if (!wrap && neverEndsARow(c) && inRow &&
        widthOf(dispstring[nowLineNumber] + checkingMozi + checkingMozi) > static_cast<float>(lineSizeMax))
        wrap = true;
    if (wrap) {
        // A copy is needed because the look-ahead inside lineReturn clears checkingMozi.
        const std::u16string wrapping = checkingMozi;
        if (!analyzeOnly && holdBeforeScroll(consumed)) {
            checkingMozi.clear();
            return;
        }
        // The new row's look-ahead must begin with the character that wraps, so that the back log,
        // a centred row's width and the row's shake runs all count it.
        checkCount -= consumed;
        lineReturn(analyzeOnly ? -2 : procCount, analyzeOnly);
        // The look-ahead put checkCount back before the character; step over it again, or it would
        // be shown twice.
        checkCount += consumed;
        checkingMozi = wrapping;
        // The look-ahead measures one row: the character that wraps belongs to the next.
        if (analyzeOnly) {
            checkingMozi.clear();
            return;
        }
    }
    if (!analyzeOnly) talkingNow = true;
}

// Judges a single UTF-16 code unit. The ASCII marks are in the list too, so a full stop or comma
// in Latin text also hangs past the wrap width.
bool QabLib_Message::neverStartsARow(char16_t c) {
    static constexpr std::u16string_view kClosing =
        u"、。，．・：；？！゛゜ヽヾゝゞ々ー…‥―‐〜～）〕］｝〉》」』】〙〗〟’”｠»"
        u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
        u"﹐﹑﹒﹔﹕﹖﹗、)]},.:;!?";
    return c != u'\0' && kClosing.find(c) != std::u16string_view::npos;
}

bool QabLib_Message::neverEndsARow(char16_t c) {
    static constexpr std::u16string_view kOpening = u"（〔［｛〈《「『【〘〖〝‘“｟«([{";
    return c != u'\0' && kOpening.find(c) != std::u16string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Built-in tags
// ---------------------------------------------------------------------------------------------

bool QabLib_Message::checkScript(int32_t procCount, bool advance, bool analyzeOnly) {
    // The "%" and the letter have both been read, so the tag began two units back.
    const int32_t tagStart = checkCount - 2;
    const char16_t letter = checkingMozi.empty() ? u'\0' : checkingMozi[0];
    const auto end = static_cast<int32_t>(message.size());
    checkingMozi.clear();
    switch (letter) {
        case u'r':
            // Two units for "%r": while the window holds, the tag is read again at each visit.
            if (!analyzeOnly && holdBeforeScroll(2)) return true;
            lineReturn(procCount, analyzeOnly);
            // In the reveal, false makes the row return cost no step. In the look-ahead, true
            // brings messageAnalyze to its break test, where the cleared goNextWait ends the row.
            return analyzeOnly;
        case u'w':
            // A key wait does not end a row, so the look-ahead reads past it.
            if (analyzeOnly) return true;
            // The first visit starts the wait and moves back to the tag, so every later step reads
            // "%w" again. From a count of 5, the fifth visit after the first is the earliest that
            // can pass, and it does so only with a tap or goWaitNext; otherwise the count stays at
            // 0.
            if (!isWaiting) {
                isWaiting = true;
                goNextWait = false;
                keyWaitCount = keyWaitSetCount;
                checkCount -= 2;
                return true;
            }
            if (keyWaitCount >= 1) --keyWaitCount;
            if (keyWaitCount <= 0 && advance) {
                isWaiting = false;
                rowsSinceWait_ = 0;  // what is on show has been read
            } else
                checkCount -= 2;
            return true;
        case u'i': {
            if (checkCount >= end) return showRestAsText(tagStart);
            const char16_t kind = message[checkCount];
            if (kind == u's') {
                // "s", one separator character, then the colour number up to ":".
                if (checkCount + 2 >= end ||
                    message.find(u':', static_cast<size_t>(checkCount + 3)) == std::u16string::npos)
                    return showRestAsText(tagStart);
                // In "%is,3:" checkCount stands on "s"; two further on is the "3", and getNextInt
                // leaves it behind the ":".
                checkCount += 2;
                const int32_t colour = getNextInt();
                const int32_t row = nowLineNumber;
                int32_t& runs = changeColorCount[row];
                // A new colour ends the one still open at this character, so runs do not overlap.
                if (isColorChange && runs > 0) dispColor[row][3 * (runs - 1) + 2] = entryedMoziCount;
                // A run is three numbers: colour, first character, end. The end stays 0 until
                // another tag or the row's end fills it in. When the row has no room for another
                // run the colour is dropped, but its number has been read and does not appear as
                // text.
                if (runs < COLOR_CHANGE_MAX) {
                    dispColor[row][3 * runs] = colour;
                    dispColor[row][3 * runs + 1] = entryedMoziCount;
                    dispColor[row][3 * runs + 2] = 0;
                    ++runs;
                }
                isColorChange = true;
            } else if (kind == u'e') {
                ++checkCount;
                const int32_t row = nowLineNumber;
                if (changeColorCount[row] > 0)
                    dispColor[row][3 * (changeColorCount[row] - 1) + 2] = entryedMoziCount;
                isColorChange = false;
            }
            // A kind other than "s" or "e" has not been consumed: of "%ix" the "x" is shown as
            // text.
            return false;
        }
        case u'c':
            // The row ends where the page is cleared, so the look-ahead stops here without
            // clearing anything.
            if (analyzeOnly) {
                goNextWait = false;
                return true;
            }
            clearMessage(true);
            return false;
        case u'v': {
            if (checkCount >= end) return showRestAsText(tagStart);
            // Unlike "%i", the kind is consumed whatever it is.
            const char16_t kind = message[checkCount++];
            if (nowLineNumber < 0 || nowLineNumber >= rowMax) return false;
            int32_t& count = vibCount[nowLineNumber];
            if (kind == u's') {
                // The look-ahead and the reveal fill the same slot, because makeNextstringImage
                // puts vibCount back between them. A run still open when the row ends keeps -1
                // and, unlike a colour, does not go on in the next row.
                if (count < VIB_MAX) {
                    vibPos[nowLineNumber][count][0] = entryedMoziCount;
                    // Open until the look-ahead finds its end; the reveal keeps what it found.
                    if (analyzeOnly) vibPos[nowLineNumber][count][1] = -1;
                    ++count;
                }
            } else if (kind == u'e' && count > 0) {
                vibPos[nowLineNumber][count - 1][1] = entryedMoziCount;
            }
            return false;
        }
        case u'k':
            isKeepWindow = true;
            return false;
        case u'F':
            if (analyzeOnly) {
                goNextWait = false;
                return true;
            }
            // Hides the window and empties the title, but the message stays active and is read on.
            // At its end isDraw takes isKeepWindow, so a "%k" after this brings the window back.
            MessageFinish();
            return false;
        case u'S':
            // Runs on without the step limit until a wait, the end or the look-ahead of a new row
            // clears goNextWait.
            goNextWait = true;
            return false;
        case u'h':
            if (nowLineNumber >= 0 && nowLineNumber < rowMax) fCenter[nowLineNumber] = 1;
            return false;
        case u'%':
            checkingMozi = u"%";
            normalTalkMoji(procCount, analyzeOnly, 2);
            return true;
        default:
            // An unknown tag vanishes: its two units are read and nothing is shown.
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

bool QabLib_Message::holdBeforeScroll(int32_t consumed) {
    // A new row past a full window would scroll away its top row: when every row on show came after
    // the last wait, the window waits for the player first (as at "%w"), and the row follows the tap.
    if (!isWaiting && (nowLineNumber < rowMax - 1 || rowsSinceWait_ < rowMax)) return false;
    if (!isWaiting) {
        isWaiting = true;
        goNextWait = false;
        keyWaitCount = keyWaitSetCount;
        checkCount -= consumed;
        return true;
    }
    if (keyWaitCount >= 1) --keyWaitCount;
    if (keyWaitCount <= 0 && advanceNow_) {
        isWaiting = false;
        rowsSinceWait_ = 0;
        // The caller goes on to make the new row in this same step.
        return false;
    }
    checkCount -= consumed;
    return true;
}

// Ends the current row and moves to the next one, or scrolls by one when the window is full. A
// colour still open is closed in the old row and opened again in the new one. Only the reveal
// scrolls and then runs a look-ahead; the look-ahead itself calls this to stop at the row's end.
void QabLib_Message::lineReturn(int32_t procCount, bool analyzeOnly) {
    if (!analyzeOnly) ++rowsSinceWait_;
    // Colour numbers are 0 to 255, so -1 can stand for none.
    int32_t openColour = -1;
    // isColorChange stays set across clearMessage while the run counts go to 0; without the second
    // test the index would be -1.
    if (isColorChange && changeColorCount[nowLineNumber] > 0) {
        const int32_t last = changeColorCount[nowLineNumber] - 1;
        dispColor[nowLineNumber][3 * last + 2] = entryedMoziCount;
        openColour = dispColor[nowLineNumber][3 * last];
    }
    if (nowLineNumber < rowMax - 1) {
        ++nowLineNumber;
    } else if (!analyzeOnly) {
        // The last pass copies the empty spare row into the bottom row. Centring and shake have no
        // spare, so their bottom row is reset by hand below.
        for (int32_t r = 0; r < rowMax; ++r) {
            dispstring[r] = std::move(dispstring[r + 1]);
            dispColor[r] = dispColor[r + 1];
            changeColorCount[r] = changeColorCount[r + 1];
        }
        for (int32_t r = 0; r + 1 < rowMax; ++r) {
            fCenter[r] = fCenter[r + 1];
            vibCount[r] = vibCount[r + 1];
            vibPos[r] = vibPos[r + 1];
        }
        fCenter[rowMax - 1] = 0;
        vibCount[rowMax - 1] = 0;
        dispstring[rowMax].clear();
        dispColor[rowMax] = ColorRuns{};
        changeColorCount[rowMax] = 0;
        addDrawY = lineSize / 2;
    }
    entryedMoziCount = 0;
    nowLineSize = 0;
    // A colour 3 opened at character 10 of an 18-character row is stored there as 3, 10, 18 and
    // goes on in the new row as 3, 0, 0.
    if (openColour >= 0 && changeColorCount[nowLineNumber] < COLOR_CHANGE_MAX) {
        const int32_t k = changeColorCount[nowLineNumber]++;
        dispColor[nowLineNumber][3 * k] = openColour;
        dispColor[nowLineNumber][3 * k + 1] = 0;
        dispColor[nowLineNumber][3 * k + 2] = 0;
    }
    if (procCount == -2) goNextWait = false;
    // The look-ahead must not get here, or it would start another look-ahead for each row.
    if (!analyzeOnly) makeNextstringImage();
}

// Finds the whole text of the row about to be shown by playing it in advance: messageAnalyze runs
// on the live members up to the row's end, the result is copied out, and the members are put back.
// A new member that the analysis changes must be saved here as well. Subclass tags are met twice,
// once here with nowAnalyze true and once in the reveal.
void QabLib_Message::makeNextstringImage() {
    const auto savedDisp = dispstring;
    const auto savedColor = dispColor;
    const auto savedCount = changeColorCount;
    const auto savedCenter = fCenter;
    const auto savedVibCount = vibCount;
    const auto savedVib = vibPos;
    const bool savedColorChange = isColorChange;
    const bool savedKill = isKill;
    const bool savedDraw = isDraw;
    const int32_t savedAddDrawY = addDrawY;
    const int32_t line = nowLineNumber;
    const int32_t count = checkCount;
    const int32_t mozi = entryedMoziCount;
    checkingMozi.clear();

    // isWaiting must be false, or goNextWait would not be set and the run would stop after one
    // step. goNextWait is not put back: it is false afterwards, so a skip in progress falls back
    // to the step limit in the new row.
    messageAnalyze(-2, false, false, true);

    for (int32_t r = 0; r < rowMax; ++r) analyzed_dispstring[r] = dispstring[r];
    // Each row goes into the message's log as it begins, before its characters are shown. Rows
    // beyond TEMP_BACK_LOG_MAX are left out.
    if (logMaxNumber > 0 && tempBackLogCount < TEMP_BACK_LOG_MAX) {
        // Uses the saved row number, since nowLineNumber may already be on the next row.
        const std::string row = toUtf8(dispstring[line]);
        tempBackLogColor[tempBackLogCount] = dispColor[line];
        tempBackLog[tempBackLogCount++] = row.empty() ? " " : row;
    }

    dispstring = savedDisp;
    dispColor = savedColor;
    changeColorCount = savedCount;
    fCenter = savedCenter;
    vibCount = savedVibCount;
    // The look-ahead has found where this row's shake runs end; the reveal starts them again.
    for (size_t r = 0; r < vibPos.size(); ++r)
        for (int32_t k = 0; k < VIB_MAX; ++k) vibPos[r][k][0] = savedVib[r][k][0];
    isColorChange = savedColorChange;
    isKill = savedKill;
    isDraw = savedDraw;
    addDrawY = savedAddDrawY;
    entryedMoziCount = mozi;
    nowLineSize = 0;
    nowLineNumber = line;
    checkCount = count;
    checkingMozi.clear();
    // A fresh reveal call follows; talking is only reported for characters shown after this point.
    talkingNow = false;
}

float QabLib_Message::measured(const std::string& utf8) {
    if (utf8.empty()) return 0;
    // Widths hold for one font size at one screen scale.
    const float scale = g ? g->_GUIscale : 0;
    // Any change of scale or font size makes every stored width wrong, so all are dropped. The
    // size limit keeps the growing rows of a long text from filling memory, as each partial row is
    // its own key.
    if (scale != widthsScale_ || fontSize != widthsFont_ || widths_.size() > 512) {
        widths_.clear();
        widthsScale_ = scale;
        widthsFont_ = fontSize;
    }
    if (const auto it = widths_.find(utf8); it != widths_.end()) return it->second;
    const float w = measureText(utf8);
    widths_.emplace(utf8, w);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Reading arguments
// ---------------------------------------------------------------------------------------------

std::string QabLib_Message::getNextMozi(int32_t offset, int32_t length, bool addCount) {
    std::string out;
    // 64-bit, so that a large offset cannot overflow before the range test.
    const int64_t from = int64_t{checkCount} + offset;
    if (from >= 0 && from < static_cast<int64_t>(message.size()) && length > 0)
        out = toUtf8(
            std::u16string_view(message).substr(static_cast<size_t>(from), static_cast<size_t>(length)));
    // Moves on by one unit whatever offset and length were, even when nothing was read.
    if (addCount) ++checkCount;
    return out;
}

std::string QabLib_Message::getNextstring() {
    const auto size = static_cast<int32_t>(message.size());
    if (checkCount >= size) return {};
    // The search starts one unit on, so the first character is part of the argument even if it is
    // a colon: "12:ab" gives "12", while ":5:" gives ":5". Without a colon the argument runs to
    // the end of the message.
    const size_t colon = message.find(u':', static_cast<size_t>(checkCount) + 1);
    const size_t end = colon == std::u16string::npos ? message.size() : colon;
    std::string out =
        toUtf8(std::u16string_view(message).substr(static_cast<size_t>(checkCount), end - checkCount));
    checkCount = colon == std::u16string::npos ? size : static_cast<int32_t>(colon) + 1;
    return out;
}

int32_t QabLib_Message::getNextInt() {
    const std::string text = getNextstring();
    int32_t value = 0;
    const char* first = text.data();
    // from_chars takes a minus sign but no plus.
    if (!text.empty() && text[0] == '+') ++first;
    std::from_chars(first, text.data() + text.size(), value);
    // Keeps the low eight bits: 300 becomes 44 and -1 becomes 255. Text that is no number, or one
    // too large for int32_t, leaves 0.
    return value & 0xFF;
}

// ---------------------------------------------------------------------------------------------
// Back talk and back log
// ---------------------------------------------------------------------------------------------

void QabLib_Message::setBackTalk(int32_t max) {
    backTalkCount = 0;
    if (max > 0) {
        keepBackTalk = true;
        backMaxNumber = max;
        backTalkTitle.assign(static_cast<size_t>(max), std::string());
    } else {
        keepBackTalk = false;
    }
}

void QabLib_Message::setBackLog(int32_t max) {
    // Also drops the rows collected so far for the message being shown.
    clearBackLog(false);
    if (max > 0) {
        logMaxNumber = max;
        backLog.assign(static_cast<size_t>(max), std::nullopt);
        backLogTitle.assign(static_cast<size_t>(max), std::nullopt);
        backLogColor.assign(static_cast<size_t>(max), {});
    } else {
        logMaxNumber = 0;
        backLog.clear();
        backLogTitle.clear();
        backLogColor.clear();
    }
}

void QabLib_Message::clearBackLog(bool make) {
    std::fill(backLog.begin(), backLog.end(), std::nullopt);
    std::fill(backLogTitle.begin(), backLogTitle.end(), std::nullopt);
    std::fill(backLogColor.begin(), backLogColor.end(), std::vector<ColorRuns>{});
    tempBackLogCount = satBackLogCount = allBackLogNumber = 0;
    if (make) {
        backLog.assign(static_cast<size_t>(std::max(0, logMaxNumber)), std::nullopt);
        backLogTitle.assign(static_cast<size_t>(std::max(0, logMaxNumber)), std::nullopt);
        backLogColor.assign(static_cast<size_t>(std::max(0, logMaxNumber)), {});
    }
}

// Moves the finished message's rows into the ring, where satBackLogCount is the next slot to
// write: with three slots the order is 0, 1, 2, 0, and the fourth message replaces the first. A
// message without a title is not stored.
void QabLib_Message::entryBackLog() {
    if (logMaxNumber <= 0 || tempBackLogCount == 0) return;
    if (!lastTitle.empty() && satBackLogCount < static_cast<int32_t>(backLog.size())) {
        backLog[satBackLogCount] =
            std::vector<std::string>(tempBackLog.begin(), tempBackLog.begin() + tempBackLogCount);
        if (satBackLogCount < static_cast<int32_t>(backLogColor.size()))
            backLogColor[satBackLogCount] =
                std::vector<ColorRuns>(tempBackLogColor.begin(), tempBackLogColor.begin() + tempBackLogCount);
        backLogTitle[satBackLogCount] = lastTitle;
        ++allBackLogNumber;
        satBackLogCount = (satBackLogCount + 1) % logMaxNumber;
    }
    // Done for untitled messages too, or their rows would go in with the next message.
    tempBackLogCount = 0;
}

// n = 0 is the message being shown, with the rows begun so far; 1 is the newest stored one and
// higher numbers are older. A slot not yet written gives nullopt.
std::optional<std::vector<std::string>> QabLib_Message::getBackLog(int32_t n) {
    if (n < 0 || n > logMaxNumber) return std::nullopt;
    if (n == 0) {
        if (lastTitle.empty()) return std::vector<std::string>{" "};
        return std::vector<std::string>(tempBackLog.begin(), tempBackLog.begin() + tempBackLogCount);
    }
    // With three slots and four messages stored, satBackLogCount is 1: n = 1 gives slot 0, the
    // fourth message, and n = 3 gives slot 1, the second. The range test above also keeps a log of
    // length 0 from reaching the modulo.
    const int32_t slot = (logMaxNumber + satBackLogCount - n) % logMaxNumber;
    return slot < static_cast<int32_t>(backLog.size()) ? backLog[slot] : std::nullopt;
}

// Slots match getBackLog, so one n gives a message's rows and their colours. An n out of range
// gives an empty list.
std::vector<QabLib_Message::ColorRuns> QabLib_Message::getBackLogColors(int32_t n) const {
    if (n < 0 || n > logMaxNumber) return {};
    if (n == 0)
        return std::vector<ColorRuns>(tempBackLogColor.begin(), tempBackLogColor.begin() + tempBackLogCount);
    const int32_t slot = (logMaxNumber + satBackLogCount - n) % logMaxNumber;
    return slot < static_cast<int32_t>(backLogColor.size()) ? backLogColor[size_t(slot)]
                                                            : std::vector<ColorRuns>{};
}

std::optional<std::string> QabLib_Message::getBackLogTitle(int32_t n) {
    if (n < 0 || n > logMaxNumber) return std::nullopt;
    if (n == 0) return lastTitle;
    const int32_t slot = (logMaxNumber + satBackLogCount - n) % logMaxNumber;
    return slot < static_cast<int32_t>(backLogTitle.size()) ? backLogTitle[slot] : std::nullopt;
}

int32_t QabLib_Message::getBackLogCount() {
    // allBackLogNumber counts on past the ring's length, so it is capped: five stored in three
    // slots, with a message active, gives 4.
    return std::min(allBackLogNumber, logMaxNumber) + (isActive ? 1 : 0);
}

}  // namespace tamago
