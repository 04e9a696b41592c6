// The camera's visible area, the safe-area anchors of panels and the fixed position corrections.
#include "game/shell/ScreenFitting.h"

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/world/Camera.h"

namespace tamago {

// Fits the portrait layout to the current screen size and safe area. MainCamera recomputes its
// visible area at each update and hands the resulting orthographic size to the Camera on the same
// object. SetCanvasBounds turns a pixel safe area into panel anchors at awake and again when the
// area changes; its subclasses replace just the anchor calculation. The remaining components
// correct one element's position once, switch an element between two placements, or choose a
// canvas's scaling axis.
void MainCamera::Fit(float sw, float sh) {
    widthRatio = sw / inscribedVirtualWidth;
    heightRatio = sh / inscribedVirtualHeight;
    // The smaller ratio decides, so the design area is never cropped. A 640 × 1280 screen has
    // ratios 1 and 1.33: the width stays 640, the height grows to 1280 and the orthographic size
    // is 6.4. A 1280 × 960 screen keeps height 960 and widens to 1280.
    if (widthRatio < heightRatio) {
        virtualWidth = inscribedVirtualWidth;
        virtualHeight = sh / widthRatio;
    } else if (widthRatio > heightRatio) {
        virtualWidth = sw / heightRatio;
        virtualHeight = inscribedVirtualHeight;
    } else {
        virtualWidth = inscribedVirtualWidth;
        virtualHeight = inscribedVirtualHeight;
    }
}

void MainCamera::update() {
    Fit(float(engine().screenWidth()), float(engine().screenHeight()));
    if (auto* camera = object().get<Camera>()) camera->orthographicSize = orthographicSize();
}

void SetCanvasBounds::awake() {
    ApplySafeArea(engine().safeArea());
}

void SetCanvasBounds::update() {
    const RectF area = engine().safeArea();
    if (!(area == m_last_safe_area)) ApplySafeArea(area);
}

void SetCanvasBounds::ApplySafeArea(RectF _area) {
    UppdateTargetPanels(_area, float(engine().screenWidth()), float(engine().screenHeight()));
    m_last_safe_area = _area;
}

void SetCanvasBounds::setAnchors(Vec2 min, Vec2 max) {
    // References that no longer resolve to an object are skipped.
    for (const Ref<SceneObject>& p : m_TargetPanels)
        if (SceneObject* o = p.get()) {
            o->rect().anchorMin = min;
            o->rect().anchorMax = max;
        }
}

void SetCanvasBounds::UppdateTargetPanels(RectF a, float w, float h) {
    if (m_TargetPanels.empty() || w <= 0 || h <= 0) return;
    const float xmin = a.x, ymin = a.y, xmax = a.x + a.w, ymax = a.y + a.h;
    // sideOnly wins when both flags are set; since topButtomOnly starts true, insetting all four
    // edges needs it cleared. With y 100 and height 1800 on a 2000-pixel screen, the vertical
    // anchors become 0.05 and 0.95.
    if (sideOnly)
        setAnchors({xmin / w, 0}, {xmax / w, 1});
    else if (topButtomOnly)
        setAnchors({0, ymin / h}, {1, ymax / h});
    else
        setAnchors({xmin / w, ymin / h}, {xmax / w, ymax / h});
}

void SetCanvasBounds_OnlyX::UppdateTargetPanels(RectF a, float w, float) {
    if (m_TargetPanels.empty()) return;
    setAnchors({a.x / w, 0}, {(a.x + a.w) / w, 1});
}

void SetCanvasBounds_RateX::UppdateTargetPanels(RectF a, float w, float h) {
    if (m_TargetPanels.empty()) return;
    const float xmin = a.x, ymin = a.y, xmax = a.x + a.w, ymax = a.y + a.h;
    // Each side inset is scaled separately: safe edges at 0.1 and 0.9 with a rate of 0.5 give
    // anchors 0.05 and 0.95.
    setAnchors({xmin / w * m_rateX, ymin / h}, {1 - m_rateX * (1 - xmax / w), ymax / h});
}

void SetCanvasBounds_ScallY::UppdateTargetPanels(RectF a, float w, float h) {
    if (m_TargetPanels.empty()) return;
    const float xmin = a.x, ymin = a.y, xmax = a.x + a.w, ymax = a.y + a.h;
    setAnchors({xmin / w, ymin / h}, {xmax / w, ymax / h});
    // The top and bottom insets as one share of the height: 100 and 60 pixels of 2000 take 0.08
    // off the x and y scale.
    const float shrink = ymin / h + 1 - ymax / h;
    for (const Ref<SceneObject>& p : m_TargetPanels)
        if (SceneObject* o = p.get()) {
            Vec3 s = o->localScale();
            o->setLocalScale({s.x - shrink, s.y - shrink, s.z});
        }
}

void SafeAreaCorrect::awake() {
    if (m_UseSetPosition) object().rect().anchoredPosition = m_SetPosition;
    // With both flags set, the addition starts from the position just set.
    if (m_UseAddPosition) object().rect().anchoredPosition = object().rect().anchoredPosition + m_AddPosition;
}

void WideScreenPlace::awake() {
    // The scene's values must be kept before place() overwrites them, or a return to a narrow
    // screen could not restore them.
    if (object().hasRect()) scenePosition_ = object().rect().anchoredPosition;
    sceneScale_ = object().localScale();
    place();
}

void WideScreenPlace::place() {
    if (!object().hasRect()) return;
    const float sw = float(engine().screenWidth()), sh = float(std::max(1, engine().screenHeight()));
    const bool wide = sw / sh >= minAspect;
    object().rect().anchoredPosition = wide ? wideAnchoredPosition : scenePosition_;
    if (wideScale != 1) object().setLocalScale(wide ? Vec3{wideScale, wideScale, 1} : sceneScale_);
}

void CanvasFitScript::fit() {
    auto* canvas = object().get<Canvas>();
    if (!canvas || canvas->referenceResolution.y <= 0) return;
    const float sw = float(engine().screenWidth()), sh = float(engine().screenHeight());
    // Cross-multiplied comparison of aspect ratios, which needs no division by the screen height.
    // Equal ratios select width.
    const bool wider = sw * canvas->referenceResolution.y > sh * canvas->referenceResolution.x;
    canvas->matchWidthOrHeight = wider ? 1.0f : 0.0f;
}

}  // namespace tamago
