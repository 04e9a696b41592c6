// The fixed catalogue of the egg dishes (kEggDishCount, one per row of game/dishes/EggDishes.tsv): the
// score-to-dish rule, names, descriptions and pictures.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Render.h"
#include "game/dishes/EggDishData.h"
#include "game/progress/EggDishFlags.h"

namespace tamago {

class EggDishDataSet001 {
  public:
    // Outer index: language (0 Japanese, 1 Traditional Chinese); inner: the dishes by ID.
    using Lists = std::vector<std::vector<EggDishData>>;

    static const Lists& eggData();
    static constexpr std::string_view tamagoResFolderPath = "TamagoGame/MesiImage";

    // The list of the current language (GameDataManager::selectLanguage, read at every call).
    static const std::vector<EggDishData>& getEggDataList();
    static const std::string& getEggInfoName(int no);
    static const std::string& getEggInfoInfo(int no);
    // The dish with the highest minimum score that `score` reaches; dish 00 for a negative score.
    static const EggDishData& getDataFromScore(int score);

    // Pictures are decoded afresh on every call. Big/small; pivot at the centre or the bottom-left.
    static std::shared_ptr<Sprite> getBigEggSprite(int id);
    static std::shared_ptr<Sprite> getBigEggImageSprite(int id);
    static std::shared_ptr<Sprite> getSmallEggSprite(int id);
    static std::shared_ptr<Sprite> getSmallEggImageSprite(int id);

    static std::string bigPicturePath(int id);
    static std::string smallPicturePath(int id);

  private:
    static std::shared_ptr<Sprite> getEggSprite(const std::string& filePath, int type);
};

}  // namespace tamago
