// The catalogue over the dish table (game/dishes/EggDishes.tsv, made into EggDishTable.cpp by the
// build): the lists by language, the score-to-dish rule and the pictures' paths.
#include "game/dishes/EggDishDataSet001.h"

#include "game/dishes/EggDishTable.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"

namespace tamago {

namespace {

std::vector<EggDishData> buildList(int language) {
    std::vector<EggDishData> list;
    list.reserve(kEggDishCount);
    for (int i = 0; i < kEggDishCount; ++i) {
        const EggDishRow& row = kEggDishRows[i];
        list.push_back({i, row.num, row.name[language], row.fileName, row.info[language]});
    }
    return list;
}

EggDishDataSet001::Lists buildLists() {
    EggDishDataSet001::Lists outer;
    std::vector<EggDishData> ja = buildList(0);
    std::vector<EggDishData> cn = buildList(1);
    outer.push_back(std::move(ja));
    outer.push_back(std::move(cn));
    return outer;
}

}  // namespace

// Built on first use, so no other static initialiser can see the lists half made.
const EggDishDataSet001::Lists& EggDishDataSet001::eggData() {
    static const Lists lists = buildLists();
    return lists;
}

const std::vector<EggDishData>& EggDishDataSet001::getEggDataList() {
    return eggData().at(static_cast<size_t>(GameDataManager::selectLanguage));
}

const std::string& EggDishDataSet001::getEggInfoName(int no) {
    return getEggDataList().at(static_cast<size_t>(no)).Name;
}

const std::string& EggDishDataSet001::getEggInfoInfo(int no) {
    return getEggDataList().at(static_cast<size_t>(no)).Info;
}

const EggDishData& EggDishDataSet001::getDataFromScore(int score) {
    const auto& list = getEggDataList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Num <= score) return *it;
    return list.front();
}

std::string EggDishDataSet001::bigPicturePath(int id) {
    return std::string(tamagoResFolderPath) + "/Big/" + eggData()[0].at(static_cast<size_t>(id)).FileName +
           ".png";
}

std::string EggDishDataSet001::smallPicturePath(int id) {
    return std::string(tamagoResFolderPath) + "/Small/" + eggData()[0].at(static_cast<size_t>(id)).FileName +
           "_小.png";
}

std::shared_ptr<Sprite> EggDishDataSet001::getBigEggSprite(int id) {
    return getEggSprite(bigPicturePath(id), 0);
}
std::shared_ptr<Sprite> EggDishDataSet001::getBigEggImageSprite(int id) {
    return getEggSprite(bigPicturePath(id), 1);
}
std::shared_ptr<Sprite> EggDishDataSet001::getSmallEggSprite(int id) {
    return getEggSprite(smallPicturePath(id), 0);
}
std::shared_ptr<Sprite> EggDishDataSet001::getSmallEggImageSprite(int id) {
    return getEggSprite(smallPicturePath(id), 1);
}

std::shared_ptr<Sprite> EggDishDataSet001::getEggSprite(const std::string& filePath, int type) {
    // Without the app's system object there is nothing to decode the picture with.
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->gSys) return nullptr;
    return manager->gSys->createResourceSprite(filePath, type);
}

}  // namespace tamago
