// Fitting the portrait layout to the screen: the world camera keeps the 640 × 960 design area
// visible, panels follow the safe area, UI elements move by fixed amounts, and canvases scale so the
// design area fits (by width on narrow screens, by height on wide ones).
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace tamago {

class SceneObject;

class MainCamera : public Component {
  public:
    float inscribedVirtualWidth = 640;
    float inscribedVirtualHeight = 960;
    float virtualWidth = 0, virtualHeight = 0;
    static inline float pixelPerUnit = 100;

    void update() override;
    // The visible area for a screen, and the camera's orthographic size for it.
    void Fit(float screenWidth, float screenHeight);
    float orthographicSize() const { return virtualHeight * 0.5f / pixelPerUnit; }

  private:
    float widthRatio = 0, heightRatio = 0;
};

class SetCanvasBounds : public Component {
  public:
    std::vector<Ref<SceneObject>> m_TargetPanels;
    bool sideOnly = false;
    bool topButtomOnly = true;

    void awake() override;
    void update() override;
    // Applies `_area` (pixels, origin bottom-left) for a screen of `_w` × `_h` pixels.
    void ApplySafeArea(RectF _area);

  protected:
    virtual void UppdateTargetPanels(RectF _area, float _w, float _h);
    void setAnchors(Vec2 min, Vec2 max);

  private:
    RectF m_last_safe_area;
};

class SetCanvasBounds_OnlyX : public SetCanvasBounds {
  protected:
    void UppdateTargetPanels(RectF _area, float _w, float _h) override;
};

class SetCanvasBounds_RateX : public SetCanvasBounds {
  public:
    float m_rateX = 1;  // share of the side insets applied; set in the scene

  protected:
    void UppdateTargetPanels(RectF _area, float _w, float _h) override;
};

class SetCanvasBounds_ScallY : public SetCanvasBounds {
  protected:
    void UppdateTargetPanels(RectF _area, float _w, float _h) override;
};

class SafeAreaCorrect : public Component {
  public:
    bool m_UseSetPosition = false;
    Vec2 m_SetPosition{};
    bool m_UseAddPosition = false;
    Vec2 m_AddPosition{};

    void awake() override;
};

// On a canvas: matches the reference by width on screens narrower than it and by height on wider
// ones, so the whole reference area stays visible like the world camera's design area.
// An element placed differently on a screen at least `minAspect` wide (width / height), where the
// reference area leaves room at the sides: there at `wideAnchoredPosition` and `wideScale` (1 leaves
// the scale to others, an animation), on other screens where the scene put it. It follows the screen.
class WideScreenPlace : public Component {
  public:
    float minAspect = 1.2f;
    Vec2 wideAnchoredPosition{};
    float wideScale = 1;

    void awake() override;
    void update() override { place(); }

  private:
    void place();
    Vec2 scenePosition_{};
    Vec3 sceneScale_{1, 1, 1};
};

class CanvasFitScript : public Component {
  public:
    void awake() override { fit(); }
    void update() override { fit(); }

  private:
    void fit();
};

}  // namespace tamago
