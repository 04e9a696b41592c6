// The ads manager's kind, fields and operations, by the names scene files use.
#include "game/ads/AdsManagerKinds.h"

#include "game/ads/AdsManager.h"

namespace tamago {

// Binds scene names to AdsManager's members so that scene data can set its identifiers and buttons
// can call its argument-free operations. The fields registered are the same ones the copy
// constructor carries over, so a new scene field has to be added in both places. The strings are
// what scenes refer to: a C++ member may be renamed freely, its string may not.
void registerAdsManagerKinds(Registry& registry) {
    registry.add<AdsManager>("AdsManager")
        .field("Android_Banner", &AdsManager::Android_Banner)
        .field("Android_Rectangle", &AdsManager::Android_Rectangle)
        .field("Android_Interstitial", &AdsManager::Android_Interstitial)
        .field("Android_RewardVideo", &AdsManager::Android_RewardVideo)
        .field("ios_Banner", &AdsManager::ios_Banner)
        .field("ios_Rectangle", &AdsManager::ios_Rectangle)
        .field("ios_Interstitial", &AdsManager::ios_Interstitial)
        .field("ios_RewardVideo", &AdsManager::ios_RewardVideo)
        .field("showFlag", &AdsManager::showFlag)
        .op("showBannerView", &AdsManager::showBannerView)
        .op("hideBannerView", &AdsManager::hideBannerView)
        .op("showRectangleView", &AdsManager::showRectangleView)
        .op("hideRectangleView", &AdsManager::hideRectangleView)
        .op("hideBannerAndRectangle", &AdsManager::hideBannerAndRectangle)
        .op("ShowRewardVideo", &AdsManager::ShowRewardVideo)
        .op("ResetFailedFlag", &AdsManager::ResetFailedFlag)
        .op("RequestInterstitial", &AdsManager::RequestInterstitial);
    // Has no fields or operations; registering it makes the name known to the registry.
    registry.add<SecondVideoAdsPlaceholder>("SecondVideoAdsPlaceholder");
}

}  // namespace tamago
