// The mother's strike scheduler and her moods. Random numbers are drawn in a fixed order (the strike
// row, then the interval; the mood draw of every guard before the mood is looked at), so a seed
// replays a round exactly.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/world/SpriteRenderer.h"
#include "game/round/GameMainController.h"
#include "game/round/GameMainScene.h"  // generated from tools/scenes/game_main.py
#include "game/shell/GameSound.h"

namespace tamago {

namespace gm = scene::game_main;

namespace {

// weight is added to a share common to both rows to give the row's chance in 100; base is the
// fixed part of the wait after the strike.
struct RhythmRow {
    int weight;
    double base;  // seconds
};
constexpr RhythmRow kRhythm[] = {{21, 1.0}, {17, 0.6666}};

// Strikes launched in the first super stage before the final one is due.
constexpr int kSuperStrikes = 28;

}  // namespace

// ------------------------------------------------------------------ strike timer

int GameMainController::RhythmRow(int a, int mood) {
    const double b = mood == kMoodCalm ? 1.0 : 0.5;
    // The common share is 16 in the calm mood and 32 in the others. Calm: draws 0–36 pick row 0,
    // 37–69 row 1, and 70–99 neither. Otherwise: 0–52 pick row 0 and 53–99 row 1, so a strike
    // always comes.
    const int k = static_cast<int>(16 / b);
    for (int i = 0; i < 2; ++i) {
        // Takes each row's share off the draw until it goes negative. A calm draw of 40 becomes 3
        // after row 0 (37) and -30 after row 1 (33), so row 1 is chosen.
        a -= k + kRhythm[i].weight;
        if (a < 0) return i;
    }
    return -1;
}

// Counts down by frame time and acts once the timer is below zero. The new wait replaces the
// timer, so the overshoot of a long frame is dropped. On a broken egg the timer stands still.
void GameMainController::OkanAttackInterval() {
    if (damegeCount > 3) return;
    nextAttackTime -= engine().time().deltaTime();
    if (nextAttackTime >= 0) return;

    Animator* arm = animatorOf(goOkanUde);
    // Speed and trigger are set together, since each kind of strike has its own speed and would
    // otherwise inherit the last one. Without an arm animator the timing still runs.
    auto launch = [&](float speed, const char* name) {
        if (arm) {
            arm->setSpeed(speed);
            arm->setTrigger(name);
        }
    };
    // Clearing lastAttackFlag is what later lets OkanFinishHyperMode return her to calm; the
    // 5-second wait keeps the next strike away meanwhile.
    auto finalStrike = [&] {
        launch(1, gm::OkanAttackTameTrigger);
        nextAttackTime = 5.0;
        lastAttackFlag = false;
        traceDecision_ = "final";
    };

    if (okanState == kMoodCalm || okanState == kMoodRed || okanState == kMoodBlue) {
        if (lastAttackFlag) {
            finalStrike();
        } else {
            const int a = engine().random().range(0, 100);
            const double r = engine().random().range(0.2f, 1.0f);
            const double b = okanState == kMoodCalm ? 1.0 : 0.5;
            const int row = RhythmRow(a, okanState);
            if (row >= 0) {
                launch(static_cast<float>(1 / b), gm::OkanAttackTrigger);
                // The tempo factor halves the whole wait, and the launch speed doubles to match.
                // With r = 0.5, row 0 waits 1.5 seconds in the calm mood and 0.75 in a super
                // stage.
                nextAttackTime = (r + kRhythm[row].base) * b;
                traceDecision_ = row == 0 ? "row0" : "row1";
                if (okanState != kMoodCalm) {
                    // Saturates: a stage that never ends keeps the final strike due, without overflow.
                    OkanSuperCount = std::min(OkanSuperCount + 1, kSuperStrikes + 1);
                    // The 29th strike of the stage sets the flag, so the next time the timer runs
                    // out the final strike is launched.
                    if (OkanSuperCount > kSuperStrikes) lastAttackFlag = true;
                }
            } else {
                // Only the calm mood gets here. No strike is launched, and the next draw comes
                // after 0.4 to 1.2 seconds.
                nextAttackTime = (r + 0.2) * b;
                traceDecision_ = "none";
            }
        }
    } else {
        // The opener is tested before the final strike and clears its own flag, so it is launched
        // once per entry into a second stage.
        if (firstAttackFlag) {
            launch(1, gm::OkanAttackFirstTameTrigger);
            nextAttackTime = 2.0;
            firstAttackFlag = false;
            traceDecision_ = "opener";
        } else if (lastAttackFlag) {
            finalStrike();
        } else {
            // Second stages draw no random numbers: they strike at a fixed beat, 0.65 seconds for
            // blue and 0.3 for red.
            launch(5, okanState == kMoodBlueSecond ? gm::OkanAttackTameTrigger : gm::OkanAttackSlowTrigger);
            nextAttackTime = okanState == kMoodBlueSecond ? 0.65 : 0.3;
            traceDecision_ = "fast";
        }
    }
    LastUdeSpped = arm ? arm->getSpeed() : 0;
    LastNextTime = nextAttackTime;
    traceInterval_ = nextAttackTime;
}

// ------------------------------------------------------------------ moods

void GameMainController::CheckOkanState(float _OkanHateOld) {
    // After a cut-in, guards change no mood and draw nothing until OkanFinishHyperMode or
    // TamagoHealthMax clears this.
    if (lastAttackReturnMotion > 0) return;
    Random& random = engine().random();
    const int a = random.range(0, 100);

    if (okanState == kMoodCalm) {
        // The chance in percent equals her anger: at 30, draws 0–29 start a super stage. At 0 none
        // does.
        if (OkanHate > static_cast<float>(a)) {
            // Restarts the strike count that makes the final strike due.
            OkanSuperCount = 0;
            trigger(goOkan, gm::OkanSuperChangeTrigger);
            if (Animator* arm = animatorOf(goOkanUde)) arm->setSpeed(3);
            delayNextAttack(3);
            // Draws 0–59 give red, so 60 in 100; the rest give blue.
            const bool red = random.range(0, 100) < 60;
            const Color tint = red ? Color{1, 0, 0, 1} : Color{0.21568628f, 0.8039216f, 1, 1};
            // Only the colour is replaced. Each sprite keeps its own alpha, so its current fade is
            // not disturbed.
            for (auto* list : {&auraImage, &lastEffect})
                for (const auto& ref : *list)
                    if (SpriteRenderer* s = ref.get()) s->color = {tint.r, tint.g, tint.b, s->color.a};
            okanState = red ? kMoodRed : kMoodBlue;
            traceMoodChange_ = okanState;
            // Full anger keeps OkanSuperMode from ending the stage by its draw until guards are
            // missed. After one miss and the next guard it is 91, so draws 92–99 end it.
            OkanHate = 100;
            setOkanHyperChangeEtc();
            return;
        }
        bool shouted = false;
        // Ten draws in 100. The added anger comes after this guard's mood draw, so it raises the
        // odds only from the next guard on, but the faces below already use it.
        if (random.range(0, 100) <= 9) {
            shouted = true;
            trigger(goMusuko, gm::MusukoSakebiTrigger);
            OkanHate = std::min(OkanHate + 20, 100.0f);
            delayNextAttack(2);
            playSE(engine(), "se11");
        }
        if (okanState != kMoodCalm || OkanHate == _OkanHateOld) return;
        auto faces = [&](bool one, bool two, bool three) {
            if (SceneObject* k = goOkanKao.get()) k->setActive(one);
            if (SceneObject* k = goOkanKao2.get()) k->setActive(two);
            if (SceneObject* k = goOkanKao3.get()) k->setActive(three);
        };
        // Anger of 99 or more matches no band and leaves the face as it is. The sound marks entry
        // into a band, upward or downward. After a shout OkanKaoState is not updated, so the sound
        // is put off to a later guard in the same band.
        if (OkanHate < 10) {
            faces(true, false, false);
            OkanKaoState = 0;
        } else if (OkanHate < 40) {
            faces(false, true, false);
            if (!shouted && OkanKaoState != 1) {
                playSE(engine(), "se12");
                OkanKaoState = 1;
            }
        } else if (OkanHate < 99) {
            faces(false, false, true);
            if (!shouted && OkanKaoState != 2) {
                playSE(engine(), "se12");
                OkanKaoState = 2;
            }
        }
        return;
    }
    if (okanState == kMoodRed)
        OkanSuperMode(kMoodRedSecond);
    else if (okanState == kMoodBlue)
        OkanSuperMode(kMoodBlueSecond);
    else if (okanState == kMoodRedSecond)
        OkanSuperSpecialMode(28);
    else if (okanState == kMoodBlueSecond)
        OkanSuperSpecialMode(27);
}

// Run for each guard in a first stage: it either starts the cut-in, moves on to the second stage
// _state, or changes nothing.
void GameMainController::OkanSuperMode(int _state) {
    Random& random = engine().random();
    const int a = random.range(0, 100);
    // lastAttackFlag may already be set by the scheduler's strike count, in which case this guard
    // brings the cut-in.
    if (OkanHate < static_cast<float>(a) || lastAttackFlag) {
        setOkanLastCutIn();
        return;
    }
    // Five draws in 100 lead to the second stage.
    if (random.range(0, 100) <= 4) {
        trigger(goOkan, gm::OkanSuperChangeSecondTrigger);
        delayNextAttack(3);
        okanState = _state;
        traceMoodChange_ = okanState;
        // The second stage counts its guards from zero and begins with the opener strike.
        OkanSuperSpecialCount = 0;
        firstAttackFlag = true;
    }
}

// Ends a second stage by the number of guards alone; anger plays no part.
void GameMainController::OkanSuperSpecialMode(int max) {
    // Stops at the count that starts the cut-in; the cut-in then holds further guards off.
    OkanSuperSpecialCount = std::min(OkanSuperSpecialCount + 1, max);
    if (OkanSuperSpecialCount == max) setOkanLastCutIn();
}

// Makes the next strike the final one and holds it back for the animation. lastAttackReturnMotion
// stops further mood checks and tells OkanFinishHyperMode that a return to calm is owed.
void GameMainController::setOkanLastCutIn() {
    lastAttackFlag = true;
    trigger(goOkan, gm::OkanSuperLastAttackSecondTrigger);
    if (Animator* body = animatorOf(goOkan)) body->setSpeed(1);
    delayNextAttack(2);
    lastAttackReturnMotion = 1;
}

void GameMainController::setOkanHyperChangeEtc() {
    changeMoodBGM(1);
    if (SceneObject* k = goOkanKao3.get()) k->setActive(true);
    if (SceneObject* k = goOkanKao2.get()) k->setActive(false);
    OkanKaoOffHyperChangeTimer = 8;
}

// Acts only after a cut-in whose final strike has been launched, and only while the egg is whole.
// Calls at other times are ignored, so ordinary strikes cannot end a stage.
void GameMainController::OkanFinishHyperMode(bool /*_guardFlag*/) {
    if (damegeCount > 3 || lastAttackFlag || lastAttackReturnMotion < 1) return;
    trigger(goOkan, gm::OkanSuperChangeReverseTrigger);
    delayNextAttack(4);
    okanState = kMoodCalm;
    traceMoodChange_ = kMoodCalm;
    // Starting again from zero, the first guard afterwards has a chance of 1 in 100 to set her
    // off.
    OkanHate = 0;
    lastAttackReturnMotion = 0;
    changeMoodBGM(0);
}

}  // namespace tamago
