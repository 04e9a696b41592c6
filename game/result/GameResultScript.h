// The result screen: the round's score, the new-record mark, the dish it earned (unlocked and saved
// here), the frame captured at the round's end, and sharing it with a short text.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace tamago {

class Registry;
class SceneObject;
class UIImage;

class GameResultScript : public Component {
  public:
    Ref<SceneObject> goScore;
    Ref<SceneObject> goStarBadge;
    Ref<SceneObject> goBackImage;
    Ref<SceneObject> goTextEggDishName;
    Ref<UIImage> imageFoodImage;
    Ref<UIImage> imageNewRecord;
    Ref<SceneObject> goResultCanvas;
    Ref<SceneObject> rtResultMiniButton;
    Ref<UIImage> imageResultMini;
    Ref<UIImage> imageResultFull;
    Ref<SceneObject> goShareControl;
    // Under the dish: says the new record or the new dish is not saved yet, while it is not.
    Ref<SceneObject> goTextNotKept;
    static constexpr const char* kNotKept[2] = {"この記録はまだ保存されていません", "此紀錄尚未儲存"};

    // Hash tag and the phrase after the score, by language index.
    static constexpr const char* kHashTags[2] = {"Zolvank", "Tirrebo"};
    static constexpr const char* kSharePhrases[2] = {"回成功！", "次防禦成功了！"};

    void start() override;
    void update() override;

    void Share(int32_t type);
    // One step of a share in progress; true once it is finished.
    bool ShareProc();
    void InitResultSS();
    void ButtonResultSSON();
    void ButtonResultSSOFF();
    void PlayButtonSE();

    // For tests and the scene dump.
    bool sharing() const { return shareFlag; }
    int32_t shareStep() const { return shareState; }

  private:
    void showBanner(bool on);
    void showWhetherKept();
    void onBack();

    int32_t shareType = 0;
    bool shareFlag = false;
    int32_t shareState = 0;
};

// Scales its object so that its first child, at whatever size it has, fits inside `box` (canvas units)
// without growing past 1: the full-size view of a capture taken on a large screen still fits.
class FitChildScale : public Component {
  public:
    Vec2 box{560, 920};

    void lateUpdate() override;
};

void registerResultKinds(Registry& registry);

}  // namespace tamago
