// Selection lists: item storage, grid layout, scrolling with inertia and snapping, the thumb and the
// track, selection by press and release, extra items, and the order of the drawing hooks.
#include "lib/script/QabLib_SelectList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lib/core/QabLib_GSystem.h"
#include "lib/script/TouchQueries.h"

namespace tamago {

// ---------------------------------------------------------------------------------------------
// Set-up and layout
// ---------------------------------------------------------------------------------------------

void QabLib_SelectList::fastInit(int32_t itemMaxNumber, int32_t nameNumber, int32_t dataNumber) {
    // Applied once per frame without a drag: a speed of 20 falls to 14, 9.8, 6.86, 4.8 and 3.36,
    // which is below minSpeed and ends the coasting in proc.
    slowDownRate = 0.7f;
    minSpeed = 4;
    slipSpeed = 3;
    edgeMovePoint = 3;
    pinchDrugger = pageDrugger = -1;
    pageUpDown = 0;
    pageDrugTimer = 0;
    moveSpeed = 0;
    // -100 stands for "no drag in progress"; proc tests for exactly this value before it takes a
    // starting position.
    drugOldY = -100;
    touchNow = keySelect = false;
    setInit(itemMaxNumber, nameNumber, dataNumber);
}

void QabLib_SelectList::setInit(int32_t itemMax, int32_t names, int32_t datas) {
    // Must come first: release sets the name, data and extra item counts to zero, so running it
    // later would wipe the values stored below.
    release();
    itemMaxNumber = std::max(0, itemMax);
    nameNumber = std::max(0, names);
    dataNumber = std::max(0, datas);
    TEMP_DATA = itemMaxNumber + 1;
    // Two slots beyond the capacity. With room for 10 items, slots 0 to 9 hold them, slot 10 lets
    // deleteItem read one past the end of a full list, and slot 11 (TEMP_DATA) is the scratch slot
    // for moving and swapping.
    const auto slots = static_cast<size_t>(itemMaxNumber) + 2;
    name_f.assign(slots, std::vector<std::string>(static_cast<size_t>(nameNumber)));
    namePosX.assign(slots, std::vector<int32_t>(static_cast<size_t>(nameNumber)));
    namePosFlag.assign(slots, std::vector<int32_t>(static_cast<size_t>(nameNumber)));
    data.assign(slots, std::vector<int32_t>(static_cast<size_t>(dataNumber)));
    dataX.assign(slots, 0);
    dataY.assign(slots, 0);
    aFlag.assign(slots, 0);
    buttonWidth = 50;
    buttonHeight = 30;
    wSpace = 5;
    hSpace = 5;
    row = 3;
    column = 1;
    // Written out to agree with recomputeSize for the defaults above: 1 * 55 - 5 = 50 wide, 3 * 35
    // - 5 = 100 high, and a row pitch of 35.
    listWidth = 50;
    listHeight = 100;
    rowHeight = 35;
    pinchWidth = 80;
    pointX = pointY = 0;
    setExItemNumber(0);
    dispRow = allRow = 0;
    cursorX = cursorY = 0;
    drawStyle = 0;
    style = 0;
    moveSpeed = 0;
    movedY = 0;
    drugOldY = -100;
    listID = -1;
    itemNumber = 0;
    isActive = isDisp = cancelPermit = touchNow = keySelect = false;
}

void QabLib_SelectList::release() {
    name_f.clear();
    namePosX.clear();
    namePosFlag.clear();
    data.clear();
    dataX.clear();
    dataY.clear();
    aFlag.clear();
    exName.clear();
    exLight.clear();
    exData.clear();
    exRect.clear();
    nameNumber = dataNumber = exItemNumber = 0;
}

void QabLib_SelectList::setPosition(int32_t _x, int32_t _y) {
    pointX = _x;
    pointY = _y;
}

// The outer size has no gap after the last column or row, hence the subtraction: three columns of
// 50 with gaps of 5 give 160. rowHeight, however, includes the gap, since it is the distance from
// one row to the next. Anything that changes a size, a gap or the grid has to call this.
void QabLib_SelectList::recomputeSize() {
    listWidth = column * (buttonWidth + wSpace) - wSpace;
    listHeight = row * (buttonHeight + hSpace) - hSpace;
    rowHeight = buttonHeight + hSpace;
}

void QabLib_SelectList::recomputeAllRow() {
    // Rounds up so that a partly filled last row counts: 7 items in 3 columns give 9 / 3 = 3 rows,
    // and an empty list gives 0.
    allRow = (itemNumber + column - 1) / column;
}

void QabLib_SelectList::setSize(int32_t _w, int32_t _h) {
    buttonWidth = _w;
    buttonHeight = _h;
    recomputeSize();
}

void QabLib_SelectList::setSpace(int32_t _w, int32_t _h) {
    wSpace = _w;
    hSpace = _h;
    recomputeSize();
}

void QabLib_SelectList::setRowColumn(int32_t r, int32_t c) {
    // Scripts give these as bytes; a zero would divide by zero in every layout step.
    row = std::max(1, r);
    column = std::max(1, c);
    recomputeSize();
    recomputeAllRow();
}

bool QabLib_SelectList::setCursor(int32_t id, bool /*loadset*/) {
    // Opening the same list again under the same positive id keeps its cursor and scroll row.
    // Another id, or one of zero or less, starts at the top.
    if (id <= 0 || id != listID) {
        cursorX = cursorY = 0;
        dispRow = 0;
    }
    listID = id;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------------

int32_t QabLib_SelectList::entryItem(int32_t num, const std::string& _name) {
    // A negative number appends. A number at or beyond the capacity is refused with -1 and changes
    // nothing.
    if (num < 0) num = itemNumber;
    if (num >= itemMaxNumber) return -1;
    // Writes only the first name. The slot's other names, positions and data values stay as they
    // were until setName, setNamePos and setData replace them.
    if (nameNumber > 0) name_f[num][0] = _name;
    // dataX holds the row and dataY the column, worked out with the column count in force now.
    // setRowColumn does not update them, and getRectData works from the index instead.
    dataX[num] = num / column;
    dataY[num] = num % column;
    aFlag[num] = 1;
    // Entering over an item that is already there replaces it: only a new item adds to the count,
    // which therefore never passes the capacity.
    if (num >= itemNumber) ++itemNumber;
    recomputeAllRow();
    return num;
}

// Moves an item's content between slots. dataX and dataY stay behind because they describe the
// slot's place in the grid, not the item.
void QabLib_SelectList::copySlot(int32_t to, int32_t from) {
    if (!validSlot(to) || !validSlot(from)) return;
    name_f[to] = name_f[from];
    namePosX[to] = namePosX[from];
    namePosFlag[to] = namePosFlag[from];
    data[to] = data[from];
}

int32_t QabLib_SelectList::insertItem(int32_t num, const std::string& _name) {
    if (num < 0 || num > itemNumber) num = itemNumber;
    // A full list has no slot to shift its last item into.
    if (itemNumber >= itemMaxNumber) return -1;
    // Runs from the back so that each item is copied before its slot is overwritten. Inserting at
    // 2 into 5 items copies 4 to 5, 3 to 4 and 2 to 3.
    for (int32_t i = itemNumber - 1; i >= num; --i) copySlot(i + 1, i);
    ++itemNumber;  // the slot at `num` now counts as an item that entryItem replaces
    return entryItem(num, _name);
}

int32_t QabLib_SelectList::deleteItem(int32_t num) {
    if (itemNumber <= 0) return 0;
    if (num < 0 || num >= itemNumber) return itemNumber;
    // The last pass reads the slot just past the final item, which is why setInit allocates more
    // slots than the capacity. Deleting 2 of 5 items copies 3 to 2, 4 to 3 and 5 to 4.
    for (int32_t i = num; i < itemNumber; ++i) copySlot(i, i + 1);
    --itemNumber;
    recomputeAllRow();
    // The cursor may have stood on the item that closed the list; it then moves to the new last
    // item, or to 0 when the list is empty.
    if (getCursorPos() >= itemNumber) {
        const int32_t last = std::max(0, itemNumber - 1);
        cursorX = last % column;
        cursorY = last / column;
    }
    return itemNumber;
}

// Takes the item at snum out and puts it at dnum, shifting those in between by one towards the
// gap. For A B C D with dnum 1 and snum 3 the result is A D B C; with dnum 2 and snum 0 it is B C
// A D. The scratch slot is refused as either end because it holds the item being moved.
void QabLib_SelectList::sortItem(int32_t dnum, int32_t snum) {
    if (dnum == snum || !validSlot(dnum) || !validSlot(snum) || dnum >= TEMP_DATA || snum >= TEMP_DATA)
        return;
    copySlot(TEMP_DATA, snum);
    if (dnum < snum) {
        for (int32_t i = snum; i > dnum; --i) copySlot(i, i - 1);
    } else {
        for (int32_t i = snum; i < dnum; ++i) copySlot(i, i + 1);
    }
    copySlot(dnum, TEMP_DATA);
}

bool QabLib_SelectList::changeItem(int32_t numA, int32_t numB) {
    if (!validItem(numA) || !validItem(numB)) return false;
    copySlot(TEMP_DATA, numA);
    copySlot(numA, numB);
    copySlot(numB, TEMP_DATA);
    return true;
}

void QabLib_SelectList::setActiveFlag(int32_t num, bool flag) {
    if (validSlot(num)) aFlag[num] = flag;
}

bool QabLib_SelectList::getActiveFlag(int32_t num) {
    return validSlot(num) && aFlag[num];
}

void QabLib_SelectList::setName(int32_t num, int32_t pos, const std::string& _name) {
    if (validSlot(num) && pos >= 0 && pos < nameNumber) name_f[num][pos] = _name;
}

void QabLib_SelectList::setNamePos(int32_t num, int32_t pos, int32_t x, int32_t flag) {
    if (!validSlot(num) || pos < 0 || pos >= nameNumber) return;
    namePosX[num][pos] = x;
    namePosFlag[num][pos] = flag;
}

void QabLib_SelectList::setData(int32_t num, int32_t pos, int32_t valume) {
    if (validSlot(num) && pos >= 0 && pos < dataNumber) data[num][pos] = valume;
}

int32_t QabLib_SelectList::getData(int32_t num, int32_t pos) {
    return validSlot(num) && pos >= 0 && pos < dataNumber ? data[num][pos] : 0;
}

// Copies name column num of the items in order, stopping when the span is full. The result is the
// item count even if fewer were written, so a caller can compare it with the size of its span. An
// unknown column writes nothing.
int32_t QabLib_SelectList::getNames(std::span<std::string> names, int32_t num) {
    if (num < 0 || num >= nameNumber) return itemNumber;
    for (int32_t i = 0; i < itemNumber && i < static_cast<int32_t>(names.size()) && validSlot(i); ++i)
        names[i] = name_f[i][num];
    return itemNumber;
}

int32_t QabLib_SelectList::getDatas(std::span<int32_t> datas, int32_t num) {
    if (num < 0 || num >= dataNumber) return itemNumber;
    for (int32_t i = 0; i < itemNumber && i < static_cast<int32_t>(datas.size()) && validSlot(i); ++i)
        datas[i] = data[i][num];
    return itemNumber;
}

std::string QabLib_SelectList::getTargetName() {
    const int32_t c = getCursorPos();
    return validSlot(c) && nameNumber > 0 ? name_f[c][0] : std::string();
}

// ---------------------------------------------------------------------------------------------
// Extra items
// ---------------------------------------------------------------------------------------------

void QabLib_SelectList::setExItemNumber(int32_t n) {
    // Resizes the four arrays together and blanks them, so this has to come before entryExItem and
    // setExRect; calling it again discards what they stored.
    exItemNumber = std::max(0, n);
    const auto size = static_cast<size_t>(exItemNumber);
    exName.assign(size, std::string());
    exLight.assign(size, 0);
    exData.assign(size, 0);
    exRect.assign(size, {0, 0, 0, 0});
}

void QabLib_SelectList::entryExItem(int32_t num, const std::string& itemName, int32_t value) {
    if (!validEx(num)) return;
    exName[num] = itemName;
    exData[num] = value;
}

void QabLib_SelectList::setExRect(int32_t num, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (validEx(num)) exRect[num] = {x, y, w, h};
}

int32_t QabLib_SelectList::getExData(int32_t num) {
    return validEx(num) ? exData[num] : 0;
}

std::optional<EdgeRect> QabLib_SelectList::getRectExData(int32_t j) {
    if (!validEx(j) || j >= exItemNumber) return std::nullopt;
    const auto& r = exRect[j];
    // exRect keeps x, y, width and height, while callers get edges: {10, 20, 30, 40} becomes left
    // 10, top 20, right 40, bottom 60.
    return EdgeRect{r[0], r[1], r[0] + r[2], r[1] + r[3]};
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

std::optional<EdgeRect> QabLib_SelectList::getRectData(int32_t i) {
    if (i < 0 || i >= itemNumber) return std::nullopt;
    EdgeRect r;
    r.left = pointX + (wSpace + buttonWidth) * (i % column);
    // Rows are placed relative to the first visible one, and a positive movedY shifts the grid up.
    // In 3 columns with dispRow 2, item 7 is in row 2, column 1, so its top is pointY - movedY.
    // Items scrolled out of view still get a rectangle, lying outside the list.
    r.top = pointY + (i / column - dispRow) * (buttonHeight + hSpace) - movedY;
    r.right = r.left + buttonWidth;
    r.bottom = r.top + buttonHeight;
    return r;
}

int32_t QabLib_SelectList::getPinchHeight() {
    // The thumb is to the track as the visible height is to the whole content. For a list 100 high
    // with 10 rows of pitch 35, the content is 345 and the thumb 100 * 100 / 345 = 28. An empty
    // list makes this negative and gets a thumb of full height.
    const int32_t whole = allRow * (buttonHeight + hSpace) - hSpace;
    if (whole <= 0) return listHeight;
    return static_cast<int32_t>(static_cast<int64_t>(listHeight) * listHeight / whole);
}

int32_t QabLib_SelectList::getPinchY() {
    // While the thumb is held, proc has stored its place under the finger, and that wins over the
    // place worked out from the scroll row.
    if (pinchDrugger >= 0) return pinchY;
    if (allRow <= 0) return 0;
    return (movedY + listHeight * dispRow) / allRow;
}

// ---------------------------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------------------------

bool QabLib_SelectList::listMove(int32_t count) {
    // With fewer items than visible rows the last row to show is row 0, not a negative one.
    const int32_t last = std::max(0, (itemNumber + column - 1) / column - row);
    // The cursor moves by the rows really scrolled, after clamping, so it keeps its place on the
    // screen.
    const int32_t before = dispRow;
    dispRow = std::min(std::max(0, dispRow + count), last);
    cursorY += dispRow - before;
    // The last row may be partly filled. With 7 items in 3 columns, a cursor on item 5 scrolled
    // down one row would land on 8, so it goes back up to 5.
    if (getCursorPos() >= itemNumber) --cursorY;
    if (cursorY < 0) cursorX = cursorY = 0;
    // True at either end, also for a count of 0; proc relies on this to limit the stretch when
    // less than a whole row has been moved.
    return dispRow == 0 || dispRow == last;
}

// Runs once per frame. Thumb, track and grid drag exclude one another through pinchDrugger and
// pageDrugger, where -1 means no finger holds that part. Their order matters: the thumb is tried
// before the track it lies on, and the offset is turned into rows only after the input has been
// read.
void QabLib_SelectList::proc(QabLib_GSystem& gSys) {
    if (drawStyle != DRAW_STYLE_BUTTON && drawStyle != DRAW_STYLE_LIST) return;
    const int32_t pitch = buttonHeight + hSpace;
    const int32_t h = getPinchHeight();
    const int32_t trackX = pointX + listWidth;

    // 1-2. The thumb follows the finger that grabbed it.
    if (scrollable() && pageDrugger < 0 && pinchDrugger < 0 && isActive &&
        touchq::checkStartRect(gSys, trackX, pointY + getPinchY(), pinchWidth, h))
        pinchDrugger = touchq::currentSlot(gSys);
    if (pinchDrugger >= 0) {
        if (touchq::pressed(gSys, pinchDrugger)) {
            // Drops any coasting left over, which would otherwise add to the position the finger
            // sets.
            moveSpeed = 0;
            const int32_t room = listHeight - h;
            const int32_t y =
                std::clamp(touchq::presentY(gSys, pinchDrugger) - h / 2 - pointY, 0, std::max(0, room));
            pinchY = y;
            // Maps the thumb's travel to content pixels. With 10 rows, 3 visible, pitch 35 and 72
            // pixels of room, y = 36 gives 7 * 35 * 36 / 72 = 122: row 3 with an offset of 17. At
            // y = 72 it gives 245, exactly row 7, the last one that can be on top.
            const int64_t t = room > 0 ? static_cast<int64_t>(allRow - row) * pitch * y / room : 0;
            if (pitch > 0) {
                const auto rowAt = static_cast<int32_t>(t / pitch);
                if (rowAt != dispRow) listMove(rowAt - dispRow);
                movedY = static_cast<int32_t>(t % pitch);
            }
        } else {
            pinchDrugger = -1;
        }
    }

    // 3-4. Holding the track pages towards the finger: once at once, then every frame after half a second.
    if (scrollable() && pageDrugger < 0 && pinchDrugger < 0 && isActive &&
        touchq::checkTouchRect(gSys, trackX, pointY, pinchWidth, listHeight)) {
        pageDrugger = touchq::currentSlot(gSys);
        // 1 pages up and 2 pages down. The direction is fixed when the press begins, so the list
        // cannot swing back and forth once the thumb reaches the finger.
        pageUpDown = touchq::presentY(gSys, pageDrugger) < pointY + getPinchY() + h / 2 ? 1 : 2;
        pageDrugTimer = 0;
    }
    if (pageDrugger >= 0) {
        if (touchq::pressed(gSys, pageDrugger)) {
            if (pageDrugTimer == 0 || pageDrugTimer > static_cast<int32_t>(gSys.fps * 0.5f)) {
                const int32_t y = touchq::presentY(gSys, pageDrugger);
                // Worked out anew on each step because listMove shifts the thumb; paging stops
                // when its middle has reached the finger.
                const int32_t middle = pointY + getPinchY() + getPinchHeight() / 2;
                if (pageUpDown == 1 && y < middle)
                    listMove(-row);
                else if (pageUpDown == 2 && y > middle)
                    listMove(row);
            }
            ++pageDrugTimer;
        } else {
            pageDrugger = -1;
        }
    }

    // 5. A drag that began inside the grid moves it by the finger's travel since the last frame.
    bool dragged = false;
    float speed = moveSpeed;
    if (scrollable() && pageDrugger < 0 && pinchDrugger < 0 && isActive &&
        touchq::checkStartRect(gSys, pointX, pointY, listWidth, listHeight)) {
        const int32_t slot = touchq::currentSlot(gSys);
        // On the first frame of a drag there is no stored position, so the touch's own previous
        // one is used, and the first movement is not lost.
        if (drugOldY == -100) drugOldY = touchq::previousY(gSys, slot);
        const int32_t y = touchq::presentY(gSys, slot);
        // A finger moving up gives a positive speed and moves on to later rows: from 200 to 190 is
        // +10.
        moveSpeed = static_cast<float>(drugOldY - y);
        drugOldY = y;
        speed = moveSpeed;
        dragged = true;
    } else {
        drugOldY = -100;
    }

    // 6. The offset turns into whole rows; at either end it may stretch only a few pixels.
    movedY += static_cast<int32_t>(speed);
    if (movedY != 0 && rowHeight > 0) {
        // With a pitch of 35, an offset of 80 scrolls 2 rows and the remainder below leaves 10. At
        // an end the leftover is first cut to edgeMovePoint, so the list gives by 3 pixels at most
        // there.
        if (listMove(movedY / rowHeight)) {
            const int32_t last = std::max(0, (itemNumber + column - 1) / column - row);
            if (dispRow == last) movedY = std::min(movedY, edgeMovePoint);
            if (dispRow == 0) movedY = std::max(movedY, -edgeMovePoint);
        }
        movedY %= rowHeight;
    }

    // 7. Coasting slows down, then snaps to the nearer row boundary.
    if (dragged) return;
    moveSpeed *= slowDownRate;
    if (-minSpeed < moveSpeed && moveSpeed < minSpeed) {
        if (std::abs(movedY) >= slipSpeed && rowHeight > 0) {
            // Adding rowHeight first makes a negative offset comparable. With a pitch of 35, an
            // offset of 20 is past the middle and grows by 3 per frame until step 6 turns 35 into
            // a row; 10 shrinks to 7, 4, 1 and then 0.
            if ((movedY + rowHeight) % rowHeight > rowHeight / 2)
                movedY += slipSpeed;
            else
                movedY -= slipSpeed;
        } else {
            movedY = 0;
        }
        moveSpeed = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

int32_t QabLib_SelectList::checkTouchSelect(QabLib_GSystem& gSys) {
    if (!isActive || (drawStyle != DRAW_STYLE_BUTTON && drawStyle != DRAW_STYLE_LIST)) return -1;
    // First the cursor follows the finger over the visible active items; then the item under the
    // cursor is tested for the completed push.
    for (int32_t i = dispRow * column; i < (dispRow + row) * column; ++i) {
        if (!validItem(i) || !aFlag[i]) continue;
        const auto r = getRectData(i);
        if (r && touchq::checkTouchRect(gSys, r->left, r->top, r->width(), r->height())) {
            cursorX = i % column;
            cursorY = i / column;
            touchNow = true;
            break;
        }
    }
    // While the list is still moving at minSpeed or faster, no item is reported, so a flick does
    // not choose one.
    if (std::fabs(moveSpeed) >= minSpeed) return -1;
    const int32_t c = getCursorPos();
    const auto r = getRectData(c);
    if (r && validItem(c) && touchq::checkPushRect(gSys, r->left, r->top, r->width(), r->height()) &&
        aFlag[c])
        return c;
    return -1;
}

void QabLib_SelectList::endProc() {
    isActive = false;
    // Undoes the disableTouch from checkExTouchSelect, and only if this list made that call. The
    // pointer is borrowed, so the system object must still exist when this runs.
    if (touchSwitchedOff_) touchSwitchedOff_->enableTouch();
    touchSwitchedOff_ = nullptr;
}

int32_t QabLib_SelectList::checkExTouchSelect(QabLib_GSystem& gSys) {
    const int32_t count = std::min(exItemNumber, static_cast<int32_t>(exName.size()));
    if (count <= 0) return -1;
    // Lights are rebuilt on each call, so a highlight lasts only as long as the item is being
    // touched.
    std::fill(exLight.begin(), exLight.end(), 0);
    int32_t result = -1;
    for (int32_t j = 0; j < count; ++j) {
        const auto& r = exRect[j];
        const int32_t hit = touchq::checkTouchTapRect(gSys, r[0], r[1], r[2], r[3]);
        if (hit == 1) {
            exLight[j] = 1;
        } else if (hit == 2) {
            exLight[j] = 1;
            touchq::disableTouch(gSys);
            touchSwitchedOff_ = &gSys;
            // Extra items are numbered after the capacity so they cannot be confused with list
            // items: with room for 10, extra item 2 is reported as 12.
            result = itemMaxNumber + j;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Drawing order
// ---------------------------------------------------------------------------------------------

void QabLib_SelectList::drawGrid(bool buttons) {
    // A shifted grid uncovers part of one more row: above when movedY is negative, below when it
    // is positive. With 3 rows and movedY 10, rows 0 to 3 are drawn.
    const int32_t first = movedY < 0 ? -1 : 0;
    const int32_t last = movedY > 0 ? row : row - 1;
    const int32_t cursor = getCursorPos();
    for (int32_t r = first; r <= last; ++r) {
        for (int32_t c = 0; c < column; ++c) {
            const int32_t index = (dispRow + r) * column + c;
            drawNumNow = index;
            // The extra row can lie before the first or after the last item. The rectangle below
            // is used without a test, so such indexes have to be skipped here.
            if (!validItem(index)) continue;
            const auto rect = getRectData(index);
            // Buttons show the mark only during a touch or key selection, whereas a list marks its
            // cursor item at all times.
            const bool touched = buttons ? (index == cursor && touchNow) : index == cursor;
            if (buttons)
                drawButton(index, name_f[index], namePosX[index], namePosFlag[index], rect->left, rect->top,
                           rect->width(), rect->height(), touched);
            else
                drawList(index, name_f[index], namePosX[index], namePosFlag[index], rect->left, rect->top,
                         rect->width(), rect->height(), touched);
        }
    }
}

void QabLib_SelectList::draw() {
    if (!isDisp) return;
    const int32_t pitchW = column * (buttonWidth + wSpace) - wSpace;
    const int32_t pitchH = row * (buttonHeight + hSpace) - hSpace;
    if (drawStyle == DRAW_STYLE_BUTTON) {
        drawButtonUnder(pointX, pointY, listWidth, listHeight);
        drawGrid(true);
        drawButtonUpper(pointX, pointY, pitchW, pitchH);
    } else if (drawStyle == DRAW_STYLE_LIST) {
        drawListUnder(pointX, pointY, listWidth, listHeight);
        drawGrid(false);
        drawListUpper(pointX, pointY, pitchW, pitchH);
    }
    const int32_t count = std::min(exItemNumber, static_cast<int32_t>(exName.size()));
    for (int32_t j = 0; j < count; ++j) {
        const auto r = *getRectExData(j);
        drawExUnder(r.left, r.top, r.width(), r.height());
        drawEx(j, exName[j], r.left, r.top, r.width(), r.height(), exLight[j] != 0);
        drawExUpper(r.left, r.top, r.width(), r.height());
    }
    // A touch mark lasts for one drawing, so checkTouchSelect must set it again before the next
    // draw; with keySelect on, the mark stays.
    touchNow = keySelect;
}

}  // namespace tamago
