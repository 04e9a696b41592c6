// The adventure layer's selection lists: the active list's choice and every list's step and drawing.
// (Kept apart from the animation objects: the list and animation headers each bring their own EdgeRect.)
#include "lib/core/QabLib_GSystem.h"
#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabLib_SelectList.h"

namespace tamago {

void QabExLib_Adventure::ListProc() {
    if (activeList >= 0 && size_t(activeList) < sList.size() && sList[size_t(activeList)] && gSys) {
        QabLib_SelectList& l = *sList[size_t(activeList)];
        int32_t chosen = l.checkExTouchSelect(*gSys);
        if (chosen == -1) chosen = l.checkTouchSelect(*gSys);
        if (chosen >= 0) selectedList(chosen);
    }
    if (!gSys) return;
    for (QabLib_SelectList* l : sList)
        if (l) l->proc(*gSys);
}

void QabExLib_Adventure::selectedList(int32_t selectNumber) {
    setJumpNumber(selectNumber);
    setSelected(activeList, selectNumber >= 1000, selectNumber % 1000);
    if (activeList >= 0 && size_t(activeList) < sList.size() && sList[size_t(activeList)])
        sList[size_t(activeList)]->endProc();
    activeList = -1;
}

void QabExLib_Adventure::DrawList() {
    for (QabLib_SelectList* l : sList)
        if (l) l->draw();
}

}  // namespace tamago
