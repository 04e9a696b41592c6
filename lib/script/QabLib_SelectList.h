// A touch-driven choice list: a grid of items of which `row` rows show at a time, scrolled by dragging
// (with inertia and snapping to rows), by a scroll thumb or by holding the track, and chosen by a press
// and release on an item; plus freely placed extra items. It lays out, scrolls and hit-tests; a subclass
// draws through the hooks.
//
// Per frame an owner calls checkExTouchSelect and, when that gives -1, checkTouchSelect; then proc;
// later draw. Positions are in the touch system's pixel space.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/core/EdgeRect.h"

namespace tamago {

class QabLib_GSystem;

class QabLib_SelectList {
  public:
    static constexpr int32_t DRAW_STYLE_BUTTON = 0;
    static constexpr int32_t DRAW_STYLE_LIST = 1;
    static constexpr int32_t COMMAND_CANCEL = 999;
    static constexpr int32_t ID_MAX = 100;

    QabLib_SelectList() = default;
    virtual ~QabLib_SelectList() = default;

    // --- drawing hooks: a subclass draws; this class only decides what is drawn where ----------------
    // `names`, `posX`, `posFlag` are the item's name texts, their x offsets and flags; `touchFlag` asks
    // for the highlighted look.
    virtual void drawButtonUnder(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void drawButton(int32_t drawnum, std::span<const std::string> names,
                            std::span<const int32_t> posX, std::span<const int32_t> posFlag, int32_t x,
                            int32_t y, int32_t w, int32_t h, bool touchFlag) = 0;
    virtual void drawButtonUpper(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void drawListUnder(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void drawList(int32_t drawnum, std::span<const std::string> names, std::span<const int32_t> posX,
                          std::span<const int32_t> posFlag, int32_t x, int32_t y, int32_t w, int32_t h,
                          bool touchFlag) = 0;
    virtual void drawListUpper(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void drawExUnder(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void drawEx(int32_t drawnum, const std::string& exName, int32_t x, int32_t y, int32_t w,
                        int32_t h, bool touchFlag) = 0;
    virtual void drawExUpper(int32_t x, int32_t y, int32_t w, int32_t h) = 0;

    // --- set-up and layout ---------------------------------------------------------------------------
    void fastInit() {}
    // Scroll tuning and no drag, then setInit. Call once per list before anything else.
    void fastInit(int32_t itemMaxNumber, int32_t nameNumber, int32_t dataNumber);
    // New contents: itemMaxNumber + 2 slots (the last two are the shifting spare and TEMP_DATA) and
    // the layout defaults.
    virtual void setInit(int32_t itemMaxNumber, int32_t nameNumber, int32_t dataNumber);
    virtual void release();
    virtual void setPosition(int32_t _x, int32_t _y);
    virtual void setSize(int32_t _w, int32_t _h);
    virtual void setSpace(int32_t _w, int32_t _h);
    virtual void setRowColumn(int32_t row, int32_t col);
    virtual void setDrawStyle(int32_t drawStyle) { this->drawStyle = drawStyle; }
    virtual void setPinchWidth(int32_t width) { pinchWidth = width; }
    virtual void setStyle(int32_t _style) { style = _style; }
    virtual int32_t getStyel() { return style; }
    // A new (or non-positive) id puts the cursor and the view back at the top; answers false.
    virtual bool setCursor(int32_t listID, bool loadset);
    virtual int32_t getItemNumber() { return itemNumber; }
    virtual bool setListID(int32_t listID) { return setCursor(listID, false); }
    virtual int32_t getListID() { return listID; }

    // --- items -----------------------------------------------------------------------------------------
    // A negative num appends. -1 when num is at or beyond the capacity.
    virtual int32_t entryItem(int32_t num, const std::string& _name);
    virtual void setActiveFlag(int32_t num, bool flag);
    virtual void setName(int32_t num, int32_t pos, const std::string& _name);
    virtual void setNamePos(int32_t num, int32_t pos, int32_t x, int32_t flag);
    virtual void setData(int32_t num, int32_t pos, int32_t valume);
    virtual int32_t getData(int32_t num, int32_t pos);
    virtual int32_t deleteItem(int32_t num);
    virtual int32_t insertItem(int32_t num, const std::string& _name);
    virtual void sortItem(int32_t dnum, int32_t snum);
    virtual bool changeItem(int32_t numA, int32_t numB);
    virtual int32_t getNames(std::span<std::string> names, int32_t num);
    virtual int32_t getDatas(std::span<int32_t> datas, int32_t num);

    // --- extra items -------------------------------------------------------------------------------
    virtual void setExItemNumber(int32_t exItemNumber);
    virtual void entryExItem(int32_t num, const std::string& itemName) { entryExItem(num, itemName, num); }
    virtual void entryExItem(int32_t num, const std::string& itemName, int32_t data);
    virtual void setExRect(int32_t num, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual int32_t getExData(int32_t num);

    // --- running -----------------------------------------------------------------------------------
    virtual void startProc() { isActive = isDisp = true; }
    // Stops input; touch input that a tap on an extra item switched off comes back on here, when the
    // list closes, so that no owner has to remember it.
    virtual void endProc();
    // Scrolling, once per frame.
    virtual void proc(QabLib_GSystem& gSys);
    // The item chosen by a press and release on it while the list is at rest, or -1.
    virtual int32_t checkTouchSelect(QabLib_GSystem& gSys);
    virtual int32_t getCursorPos() { return cursorX + cursorY * column; }
    // itemMaxNumber + the index of a tapped extra item (touch input is then switched off), or -1.
    virtual int32_t checkExTouchSelect(QabLib_GSystem& gSys);
    virtual int32_t checkExTouchSelect() { return -1; }
    // Scrolls by `count` rows; true when the list then stands at its first or last possible row.
    virtual bool listMove(int32_t count);
    virtual int32_t getDrawingNumber() { return drawNumNow; }
    virtual void draw();
    virtual std::optional<EdgeRect> getRectData(int32_t _inum);
    virtual int32_t getPinchY();
    virtual int32_t getPinchHeight();
    virtual std::optional<EdgeRect> getRectExData(int32_t _inum);
    virtual std::string getTargetName();
    virtual void setdrawBack(int32_t _back) { listDrawback = _back; }
    virtual bool getActiveFlag(int32_t num);
    virtual void SetPotionCenter_X(int32_t _X) { pointX = _X - listWidth / 2; }
    virtual void ChangeexItemNumber(int32_t num) { exItemNumber = num; }
    virtual int32_t WRow() { return row * column; }

    // --- fields ------------------------------------------------------------------------------------
    float slowDownRate = 0.7f;
    float minSpeed = 4;
    int32_t slipSpeed = 3;
    int32_t edgeMovePoint = 3;
    bool isActive = false;
    bool isDisp = false;
    int32_t pointX = 0, pointY = 0;
    int32_t buttonWidth = 50, buttonHeight = 30;
    int32_t wSpace = 5, hSpace = 5;
    int32_t row = 3, column = 1;
    int32_t listWidth = 50, listHeight = 100;
    int32_t rowHeight = 35;
    int32_t pinchWidth = 80;
    int32_t dispRow = 0;
    int32_t allRow = 0;
    int32_t cursorX = 0, cursorY = 0;
    int32_t drawStyle = 0;
    int32_t style = 0;
    int32_t listID = -1;
    int32_t itemNumber = 0;
    int32_t itemMaxNumber = 0, nameNumber = 0;
    std::vector<std::vector<std::string>> name_f;
    std::vector<std::vector<int32_t>> namePosX, namePosFlag;
    int32_t dataNumber = 0;
    std::vector<std::vector<int32_t>> data;
    std::vector<int32_t> dataX, dataY;
    std::vector<char> aFlag;  // bool per slot (char keeps it addressable)
    std::vector<std::string> exName;
    int32_t exItemNumber = 0;
    bool cancelPermit = false;
    bool touchNow = false;
    bool keySelect = false;
    std::vector<std::array<int32_t, 4>> exRect;
    std::vector<char> exLight;
    std::vector<int32_t> exData;
    int32_t TEMP_DATA = 1;
    int32_t pinchDrugger = -1;
    int32_t pinchY = 0;
    int32_t pageDrugger = -1;
    int32_t pageUpDown = 0;
    int32_t pageDrugTimer = 0;
    float moveSpeed = 0;
    int32_t movedY = 0;
    int32_t drugOldY = -100;
    int32_t drawNumNow = 0;
    int32_t listDrawback = 0;

  protected:
    bool validItem(int32_t i) const { return i >= 0 && i < itemNumber && validSlot(i); }
    bool validSlot(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(aFlag.size()); }
    bool validEx(int32_t j) const { return j >= 0 && j < static_cast<int32_t>(exName.size()); }
    bool scrollable() const { return allRow > row; }

  private:
    QabLib_GSystem* touchSwitchedOff_ = nullptr;  // the system whose touch an extra item switched off
    void recomputeSize();
    void recomputeAllRow();
    // Copies names, name offsets and flags, and data of slot `from` into slot `to`.
    void copySlot(int32_t to, int32_t from);
    void drawGrid(bool buttons);
};

// A list whose rows and extra items all look like its buttons, with nothing drawn under or over them
// (but, if wished, a backdrop under the whole list): a subclass draws only drawButton.
class QabLib_ButtonList : public QabLib_SelectList {
  public:
    void drawButtonUnder(int32_t, int32_t, int32_t, int32_t) override {}
    void drawButtonUpper(int32_t, int32_t, int32_t, int32_t) override {}
    void drawListUnder(int32_t, int32_t, int32_t, int32_t) override {}
    void drawList(int32_t drawnum, std::span<const std::string> names, std::span<const int32_t> posX,
                  std::span<const int32_t> posFlag, int32_t x, int32_t y, int32_t w, int32_t h,
                  bool touchFlag) override {
        drawButton(drawnum, names, posX, posFlag, x, y, w, h, touchFlag);
    }
    void drawListUpper(int32_t, int32_t, int32_t, int32_t) override {}
    void drawExUnder(int32_t, int32_t, int32_t, int32_t) override {}
    void drawEx(int32_t drawnum, const std::string& exName, int32_t x, int32_t y, int32_t w, int32_t h,
                bool touchFlag) override {
        drawButton(drawnum, std::span<const std::string>(&exName, 1), {}, {}, x, y, w, h, touchFlag);
    }
    void drawExUpper(int32_t, int32_t, int32_t, int32_t) override {}
};

}  // namespace tamago
