// The round's calls into the app shell's scene changes and the ads manager.
#include "game/round/RoundLinks.h"

#include "engine/Engine.h"
#include "game/ads/AdsManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/SceneChangeManager.h"

namespace tamago::round_links {

// Looks up the manager at the moment of each call and holds no pointer between calls, so a manager
// that appears or goes away is noticed the next time. The four ad calls go through ads(), which
// finds its object by scene path, while the scene change and button calls use the shell managers'
// Instance.
AdsManager* ads(Engine& engine) {
    SceneObject* promo = engine.find("ManagerObject/PromoManager");
    return promo ? promo->get<AdsManager>() : nullptr;
}

bool isFade(Engine& engine) {
    SceneChangeManager* s = SceneChangeManager::Instance(engine);
    return s && s->isFade();
}

float fadeAlpha(Engine&) {
    // Read from a static function, so unlike its neighbours it needs neither the engine nor a null
    // check.
    return SceneChangeManager::FadeAlpha();
}

void changeScene(Engine& engine, const std::string& scene, float time, Color color) {
    if (SceneChangeManager* s = SceneChangeManager::Instance(engine)) s->changeScene(scene, time, color);
}

void addUiObject(Engine& engine, SceneObject& object) {
    if (GameManager* gm = GameManager::Instance(engine)) gm->AddUiObjectList(object);
}

bool rewardVideoReady(Engine& engine) {
    AdsManager* a = ads(engine);
    return a && a->GetRewardBasedVideoState();
}

void hideBannerAndRectangle(Engine& engine) {
    if (AdsManager* a = ads(engine)) a->hideBannerAndRectangle();
}

void showRectangle(Engine& engine) {
    if (AdsManager* a = ads(engine)) a->showRectangleView();
}

void hideRectangle(Engine& engine) {
    if (AdsManager* a = ads(engine)) a->hideRectangleView();
}

}  // namespace tamago::round_links
