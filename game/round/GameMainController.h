// The round controller on "GameMain": set-up, the frame step (taps, the guard window, over-tapping,
// strike detection), the strike scheduler and the mother's moods, guard resolution and cracks, the end
// of the round with the continue offer and the capture, and the pause canvas's exits.
//
// Sections (one file each): GameMainController.cpp set-up and frame step; GameMainSchedule.cpp the
// scheduler and moods; GameMainGuard.cpp guards, cracks, the end of the round and the restore.
//
// Glossary of kept names and spellings (scene files, animation events and traces use these names, so
// they stay as they are):
//   tamago         the egg (goTamago, TamagoGuardFlag); tamagoCharaNum its character, 0 or 1
//   okan           the mother (goOkan, OkanHate her anger 0-100, okanState her mood: kMood*)
//   hontai         her body (OkanHontaiScript: the mood animations' sounds)
//   ude            her arm (goOkanUde, OkanUdeScript); LastUdeSpped "speed"
//   kao            her faces (goOkanKao, goOkanKao2, goOkanKao3, OkanKaoState)
//   musuko         the son (goMusuko, "MusukoSakebiTrigger": his shout)
//   kara           the egg's shell (goKara); hibi its cracks ("KaraHibiState")
//   hojo           the assist window after a tap, which counts as a guard (guardHojoTimer)
//   tame           a charged strike ("OkanAttackTameTrigger"); sindou a shake ("TamagoAllSindouTrigger")
//   damege         "damage" (damegeCount the cracks so far, guardSelfDamege the taps toward over-tapping)
//   Gaome          "game" (goGaomeStartImage, the manual picture on the start canvas)
//   Frypan/FryPan  both spellings are kept (goButtonFrypanPush, goFryPan)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace tamago {

class Animator;
class AdsManager;
class CameraShake;
class OkanUdeScript;
class Registry;
class RewardVideoScript;
class SpriteRenderer;
class TamagoBigScript;
class TamagoNormalScript;
class TamagoScript;

class GameMainController : public Component {
  public:
    static constexpr int debugValue = 0;
    // The mother's moods (okanState, mirrored in the arm's OkanAttackMode): calm; the first super
    // stage with a red or a light-blue aura; and the second stage each of them leads to.
    static constexpr int kMoodCalm = 0;
    static constexpr int kMoodRed = 1;
    static constexpr int kMoodRedSecond = 2;
    static constexpr int kMoodBlue = 10;
    static constexpr int kMoodBlueSecond = 11;
    // False while the broken egg waits on the continue offer or the round is being left after it.
    static inline bool rewardFinish = true;

    Ref<RewardVideoScript> rewardVideoScript;
    Ref<AdsManager> adsManager;  // the long-lived manager's, found at set-up
    std::vector<Ref<SpriteRenderer>> auraImage = std::vector<Ref<SpriteRenderer>>(3);
    std::vector<Ref<SpriteRenderer>> lastEffect = std::vector<Ref<SpriteRenderer>>(5);
    Ref<SceneObject> healParticle;
    Ref<CameraShake> cameraShake;
    std::vector<int> okanAttackRhythm{3, 3, 7};
    int rhythm_i = 0, rhythmCounter = 0, prevRhythmCounter = 0;
    int tamagoCharaNum = 0;

    Ref<SceneObject> goButtonFrypanPush, goTamago, goTamagoNormal, goTamagoMiddle, goOkan, goOkanUde, goKara,
        goTamagoAll, goTamagoBig, goEffectTamagoGuard, goScoreText, goMusuko;
    Ref<SceneObject> goOkanKao, goOkanKao2, goOkanKao3;
    Ref<SceneObject> goGaomeStartImage;

    int guardCount = 0;
    double gameTimer = 0;
    int damegeCount = 0;
    bool attackOnceFlag = false;
    int guardSelfDamege = 0;
    int guardSelfDamageMax = 3;
    int guardHojoTimer = 0;
    float guardHojoTimerFloat = 0;
    double prevAttackTime = 0;
    double nextAttackTime = 0;
    int okanState = 0;
    int GameBalanceMode = 0;
    float LastUdeSpped = 0;
    double LastNextTime = 0;
    float OkanHate = 0;
    int OkanSuperSpecialCount = 0;
    int OkanSuperCount = 0;
    float OkanKaoState = 0;
    int OkanKaoOffHyperChangeTimer = 0;
    float GameMousePosX = 0, GameMousePosY = 0;
    float GameScreenWidth = 0, GameScreenHeight = 0;
    bool lastAttackFlag = false;
    bool lastAttackD = false;
    int lastAttackReturnMotion = 0;
    bool firstAttackFlag = false;
    Ref<SceneObject> goGameStartCanvas;
    float captureTimer = 0;
    bool captureFlag = false;
    bool rewardVideo = false;
    bool rewardVideoNoSelectFlag = false;
    float gameEndCaptureTimer = 0;
    bool gameEndCaptureFlag = false;
    RoutineHandle screenShotRoutine;

    static constexpr float kLogicalHeight = 1138;
    static constexpr float kTopBand = 150;  // HUD units below the safe area's top edge
    // The top band in logical units: it follows the HUD, which sits under the safe area's top edge at
    // the HUD canvas's scale, so the pause button is never a play tap on a notch or punch-hole phone.
    float topBand() const;
    // The portrait play field on the screen, in pixels from the top-left: 9:16, centred, as large as
    // the screen allows. The result shows this part of the last frame of the round.
    RectI playArea() const;
    // A tap guards the egg for two windows, read in the frame step: the guard window, the frames the
    // egg's "tap" clip (anim/round/tamago.json) holds TamagoScript's TamagoGuardFlag (the clip is its
    // one source; RoundScheduleTest pins the two together), and the assist window after it, counted
    // here (guardHojoTimer).
    static constexpr int kGuardFrames = 15;
    static constexpr int kAssistFrames = 4;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    void playGameBGM(int type);
    void changeMoodBGM(int type);
    static constexpr int kMoodCrossFrames = 18;
    void StopScreenShotRoutine();
    bool rewardFinishCheck() const { return !(rewardVideo && damegeCount > 3); }
    bool isGameEnd() const { return damegeCount > 3; }
    void SelfDefeat() {}
    void KaraAnimationTest() {}

    // Guard resolution, cracks and the end of the round.
    void CheckGuardFlag(bool _guardFlag, float _OkanHateOld);
    void damegeCountUp();
    Routine RecordFrame();
    void GameOverFlag();
    void No();
    void TamagoResurrection();
    void TamagoHealthMax();

    // Over-tapping between two strikes.
    void ExcessDefence(bool guardFlag);

    // The scheduler and the moods. RhythmRow: the row that the draw `a` (0–99) picks in `mood` (a tempo
    // factor of 1 in mood 0, 0.5 otherwise), or -1 for no strike.
    static int RhythmRow(int a, int mood);
    void OkanAttackInterval();
    void CheckOkanState(float _OkanHateOld);
    void OkanSuperMode(int _state);
    void OkanSuperSpecialMode(int max);
    void setOkanLastCutIn();
    void setOkanHyperChangeEtc();
    void OkanFinishHyperMode(bool _guardFlag);

    // The pause canvas's exits.
    void ReturnTitleScreen();
    void RetryGameScreen();

    // False when set-up found the scene incomplete (reported once); the round then does not run.
    bool ready() const { return ready_; }
    const std::string& setupError() const { return setupError_; }
    // What the trace calls the round's phase: start, playing, paused, offer, restoring, leaving.
    const char* phase() const;

  private:
    bool findSceneObjects();
    void delayNextAttack(double seconds);
    void setKaraTint(float r, float g, float b, float a);
    void setGuardEffect(bool on);
    Animator* animatorOf(const Ref<SceneObject>& object) const;
    void trigger(const Ref<SceneObject>& object, const char* name) const;
    void leaveRound(const char* scene);
    void traceFrame();

    OkanUdeScript* arm_ = nullptr;
    TamagoScript* egg_ = nullptr;
    TamagoBigScript* bigFace_ = nullptr;
    bool ready_ = false;
    std::string setupError_;
    bool restoring_ = false;  // TamagoResurrection ran, TamagoHealthMax not yet
    bool leaving_ = false;    // a scene change away from the round was requested
    // The best score as it was before this round's first break, which stores the score: a later break
    // (after a continue) marks a new record against it, not against the first break's score.
    std::optional<int32_t> bestBeforeRound_;
    // Values of this frame for the trace.
    bool traceA_ = false, traceG_ = false;
    int traceAssist_ = 0;
    const char* traceDecision_ = nullptr;
    double traceInterval_ = 0;
    const char* traceStrike_ = nullptr;
    int traceMoodChange_ = -1;
};

}  // namespace tamago
