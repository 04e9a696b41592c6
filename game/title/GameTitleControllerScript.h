// The title screen: the start logo on the first visit of a run, the plain or gold egg, the banner,
// the options canvas with the two volume sliders, and the quit dialog (also opened by the back key).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace tamago {

class SceneObject;

class GameTitleControllerScript : public Component {
  public:
    Ref<SceneObject> goOptionCanvas;
    Ref<SceneObject> goAppQuitCanvas;
    Ref<SceneObject> goAppStartCanvas;
    Ref<SceneObject> goOptionSliderBGM, goOptionSliderSE;
    Ref<SceneObject> goGameLoadingImage;
    Ref<SceneObject> goOptionExportLabel, goOptionImportLabel;
    // Shown only where the program keeps bug reports (the engine's BugReports service).
    Ref<SceneObject> goOptionReportButton;
    Ref<SceneObject> goTamagoNormal, goTamagoGold;
    Ref<SceneObject> goTamagoWaku;

    void start() override;
    void update() override;

    void ClickTamago();
    void OpenOptionCanvas();
    void SetBGMVolume();
    void SetSEVolume();
    void CloseOptionCanvas();
    void OpenAppQuitCanvas();
    void CloseAppQuitCanvas();
    void CloseApp();
    // The options window's export and import of the save (GameDataManager::ExportSave, ImportSave).
    void ExportSave();
    void ImportSave();
    // The options window's bug report (BugReports::requestReport).
    void SendReport();
    void PlayButtonSE();

    // Class-wide, so the logo shows on the first visit of a run only.
    static int32_t GameLogoState() { return gameLogoState; }
    static void BeginNewRun() { gameLogoState = 0; }
    int32_t BannerShowCount() const { return bannerShowCount; }

  private:
    bool isSceneFading() const;
    void stepLogo();
    static float sliderValue(const Ref<SceneObject>& slider);
    static void setSlider(const Ref<SceneObject>& slider, float value);
    static int32_t sliderPercent(const Ref<SceneObject>& slider);
    bool isOpen(const Ref<SceneObject>& canvas) const;
    void onBack();

    static inline int32_t gameLogoState = 0;
    // When the logo wait began, on the engine's real-time clock; unset is the zero time, long past.
    std::optional<double> startTime;
    bool updateInitedFlag = false;
    int32_t bannerShowCount = 0;
};

}  // namespace tamago
