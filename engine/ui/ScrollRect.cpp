// Scroll view dragging, inertia and bounds, and the grid that lays out its content.
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Layout.h"

namespace tamago {

namespace {
// Both axes must fall below this speed before a glide ends.
constexpr float kStopSpeed = 1;  // canvas units per second
}

void ScrollRect::onBeginDrag(const PointerEvent&) {
    dragging_ = true;
    // Taking hold of the content stops a glide that is still running.
    velocity_ = {};
}

void ScrollRect::onDrag(const PointerEvent& e) {
    SceneObject* c = content.get();
    if (!c) return;
    const float scale = canvasScale(object(), engine().screenWidth(), engine().screenHeight());
    // Dividing by the canvas scale turns pixels into the units of anchoredPosition: a delta of 30
    // at scale 1.5 moves the content 20 units.
    Vec2 d = e.delta * (1.0f / scale);
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    c->rect().anchoredPosition = c->rect().anchoredPosition + d;
    clampContent();
    // Velocity follows the recent movement, smoothed so one uneven frame does not decide a flick.
    const float dt = engine().time().unscaledDeltaTime();
    // Half the old speed plus half the new one: at 400 units per second, a move of 10 units in
    // 0.02 s (500 per second) gives 200 + 250 = 450. The dt test avoids dividing by zero.
    if (dt > 0) velocity_ = velocity_ * 0.5f + d * (0.5f / dt);
    movedThisFrame_ = true;
}

void ScrollRect::onEndDrag(const PointerEvent&) {
    dragging_ = false;
    // With inertia on, the velocity is kept and lateUpdate glides with it from here.
    if (!inertia) velocity_ = {};
}

void ScrollRect::lateUpdate() {
    SceneObject* c = content.get();
    if (!c) return;
    // A finger held still fades the speed out, so letting go after a pause does not fling.
    if (dragging_ && !movedThisFrame_) velocity_ = velocity_ * 0.5f;
    // Cleared only after the test above has read it; onDrag has to set it again for the next frame
    // to count as moving.
    movedThisFrame_ = false;
    if (!dragging_ && (velocity_.x != 0 || velocity_.y != 0)) {
        const float dt = engine().time().unscaledDeltaTime();
        c->rect().anchoredPosition = c->rect().anchoredPosition + velocity_ * dt;
        // Raising the rate to the power dt makes the speed decay alike at any frame rate: the
        // steps of one second multiply to decelerationRate itself.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        // The decay alone only approaches zero, so a slow remainder is cut off to end the glide.
        if (std::fabs(velocity_.x) < kStopSpeed && std::fabs(velocity_.y) < kStopSpeed) velocity_ = {};
    }
    // Runs even when nothing moves, so content or a viewport that changed size is brought back
    // within bounds.
    clampContent();
}

void ScrollRect::clampContent() {
    SceneObject* c = content.get();
    if (!c) return;
    // Both rectangles are in screen pixels with y pointing up. Without a canvas there is no
    // rectangle, and the content is left where it is.
    auto view = screenRect(object(), engine());
    auto box = screenRect(*c, engine());
    if (!view || !box) return;
    const float scale = canvasScale(object(), engine().screenWidth(), engine().screenHeight());
    float dx = 0, dy = 0;
    const float viewTop = view->y + view->h, boxTop = box->y + box->h;
    // Short content is tested first because it cannot cover both edges. For a view from 100 to 500
    // and a box from 150 to 750, the top is covered but a gap of 50 shows below, so dy = -50.
    if (box->h <= view->h || boxTop < viewTop)
        dy = viewTop - boxTop;  // short content stays at the top
    else if (box->y > view->y)
        dy = view->y - box->y;
    // The horizontal counterpart starts at the left: narrow content is held at the left edge, and
    // wider content may leave no gap on either side.
    if (box->w <= view->w || box->x > view->x)
        dx = view->x - box->x;
    else if (box->x + box->w < view->x + view->w)
        dx = view->x + view->w - (box->x + box->w);
    if (dx != 0 || dy != 0) {
        // The corrections are in pixels and have to be divided by the scale before they are added
        // to a position in canvas units.
        c->rect().anchoredPosition = c->rect().anchoredPosition + Vec2{dx / scale, dy / scale};
        // Reaching a bound stops only the axis that was corrected; the other keeps gliding.
        if (dx != 0) velocity_.x = 0;
        if (dy != 0) velocity_.y = 0;
    }
}

float ScrollRect::verticalPosition() const {
    SceneObject* c = content.get();
    if (!c) return 1;
    auto view = screenRect(object(), engine());
    auto box = screenRect(*c, engine());
    // Content no taller than the view has nothing to scroll and counts as at the top, which also
    // keeps the divisor below above zero.
    if (!view || !box || box->h <= view->h) return 1;
    // For a view at y 100 with height 400 and a box of height 600, a box at y -100 gives 200 / 200
    // = 1 and a box at y 100 gives 0.
    return std::clamp((view->y - box->y) / (box->h - view->h), 0.0f, 1.0f);
}

void GridLayoutGroup::layout() {
    std::vector<SceneObject*> cells;
    for (auto& ch : object().children())
        if (ch->activeSelf()) cells.push_back(ch.get());
    // At least one column, since the row and column arithmetic divides by it.
    const int cols = std::max(1, columns);
    // Rounds up so a partial row counts: 7 cells in 3 columns give 9 / 3 = 3 rows, and no cells
    // give 0.
    const int rows = (int(cells.size()) + cols - 1) / cols;
    float offsetX = padding.x;
    if (auto r = screenRect(object(), engine())) {
        const float scale = canvasScale(object(), engine().screenWidth(), engine().screenHeight());
        const float width = r->w / scale, gridW = cols * cellSize.x + (cols - 1) * spacing.x;
        // Centres the grid when there is room beyond the padding: in a width of 400, a 320 wide
        // grid with padding 10 needs 340, so it starts at 40.
        if (width > gridW + 2 * padding.x) offsetX = (width - gridW) / 2;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const int row = int(i) / cols, col = int(i) % cols;
        auto& r = cells[i]->rect();
        r.anchorMin = r.anchorMax = {0, 1};
        r.sizeDelta = cellSize;
        // The pivot terms move from the cell's top-left corner to its pivot, and y is negative
        // because rows run down from the top anchor. With 100 unit cells, spacing 10, no offset or
        // padding and a centred pivot, row 1, column 1 lands at (160, -160).
        r.anchoredPosition = {offsetX + col * (cellSize.x + spacing.x) + r.pivot.x * cellSize.x,
                              -(padding.y + row * (cellSize.y + spacing.y)) - (1 - r.pivot.y) * cellSize.y};
    }
    if (fitHeight) {
        auto& self = object().rect();
        // sizeDelta.y is the height itself only when the vertical anchors coincide; a stretched
        // object keeps its size. Three rows of 100 with spacing 10 and padding 5 give 10 + 300 +
        // 20 = 330.
        if (self.anchorMin.y == self.anchorMax.y)
            self.sizeDelta.y = 2 * padding.y + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    }
}

}  // namespace tamago
