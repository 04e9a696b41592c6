// How the round reaches the long-lived managers of the app shell and the ads manager: scene changes
// with their fade, the buttons a change disables, and the ad views and the rewarded video's state.
// Every call does nothing (or answers "no") when the manager is missing, as in a bare test scene.
#pragma once

#include <string>

#include "engine/Math.h"

namespace tamago {

class AdsManager;
class Engine;
class SceneObject;

namespace round_links {

AdsManager* ads(Engine& engine);
bool isFade(Engine& engine);
// The fade cover's opacity while a scene change runs.
float fadeAlpha(Engine& engine);
// `time` below 0 is the default half second; the colour is the cover's.
void changeScene(Engine& engine, const std::string& scene, float time, Color color = {0, 0, 0, 1});
void addUiObject(Engine& engine, SceneObject& object);
bool rewardVideoReady(Engine& engine);
void hideBannerAndRectangle(Engine& engine);
void showRectangle(Engine& engine);
void hideRectangle(Engine& engine);

}  // namespace round_links
}  // namespace tamago
