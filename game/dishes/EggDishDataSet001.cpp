// The dish table and the operations over it; the descriptions live in EggDishTexts.cpp.
#include "game/dishes/EggDishDataSet001.h"

#include "game/dishes/EggDishTexts.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"

namespace tamago {

namespace {

struct DishRow {
    int num;
    const char* fileName;
    const char* nameJa;
    const char* nameCn;
};

// Picture file names are kept as the art was delivered, also where they differ from the dish name.
constexpr DishRow kDishes[kEggDishCount] = {
    {0, "00_生卵", "生卵", "生雞蛋"},
    {3, "01_目玉焼き", "目玉焼き", "荷包蛋"},
    {6, "02_ゆで卵", "ゆで卵", "水煮蛋"},
    {10, "03_目玉焼きトースト", "目玉焼きトースト", "荷包蛋土司"},
    {15, "04_スクランブルエッグ", "スクランブルエッグ", "美式炒蛋"},
    {20, "05_出し巻き", "出汁巻き", "玉子燒"},
    {25, "06_温泉卵", "温泉卵", "溫泉蛋"},
    {31, "07_プレーンオムレツ", "プレーンオムレツ", "歐姆蛋"},
    {38, "08_たまごスープ", "卵スープ", "蛋花湯"},
    {45, "09_茶碗蒸し", "茶碗蒸し", "茶碗蒸"},
    {55, "10_たまごサンド", "たまごサンド", "蛋沙拉三明治"},
    {62, "11_ニラ卵汁", "ニラ玉汁", "韭菜蛋花湯"},
    {70, "12_煮玉子", "煮玉子", "溏心蛋"},
    {80, "13_とんぺい焼き", "とんぺい焼き", "豚平燒"},
    {90, "14_伊達巻", "伊達巻", "伊達捲"},
    {100, "15_キッシュ", "キッシュ", "法式鹹派"},
    {110, "16_オムライス", "オムライス", "蛋包飯"},
    {120, "17_スパニッシュオムレツ", "スパニッシュオムレツ", "烘蛋"},
    {130, "18_たまごの握り寿司", "玉子の握り寿司", "玉子握壽司"},
    {140, "19_カニ玉", "かに玉あんかけ", "天津飯"},
    {160, "20_プリン", "プリン", "布丁"},
    {175, "21_オムそば", "オムそば", "蛋包炒麵"},
    {190, "22_雑炊", "卵雑炊", "雞蛋粥"},
    {205, "23_ゴーヤーチャンプルー", "ゴーヤーチャンプルー", "沖繩炒苦瓜"},
    {225, "24_ピータン", "ピータン", "皮蛋"},
    {245, "25_フレンチトースト", "フレンチトースト", "法式土司"},
    {265, "26_そぼろ丼", "鶏そぼろ丼", "雞鬆蓋飯"},
    {285, "27_オムハヤシ", "オムハヤシ", "日式蛋包牛肉燴飯"},
    {305, "28_たまごの天ぷら", "卵の天ぷら", "炸雞蛋"},
    {330, "29_冷やしとろろそば", "冷やしとろろ蕎麦", "雞蛋山藥泥蕎麥涼麵"},
    {360, "30_クレープ", "クレープ", "可麗餅"},
    {390, "31_エッグベネディクト", "エッグベネディクト", "班尼迪克蛋"},
    {420, "32_親子丼", "親子丼", "親子丼"},
    {450, "33_カルボナーラ", "カルボナーラ", "奶油培根義大利麵"},
    {490, "34_ナシゴレン", "ナシゴレン", "印尼炒飯"},
    {530, "35_おでん", "おでん", "關東煮"},
    {570, "36_スコッチエッグ", "スコッチエッグ", "蘇格蘭蛋"},
    {610, "37_カツ重", "カツ丼", "炸豬排蓋飯"},
    {650, "38_エッグタルト", "エッグタルト", "蛋塔"},
    {700, "39_目玉焼きハンバーグ", "目玉焼きハンバーグ", "荷包蛋漢堡排"},
    {800, "40_たまごかけご飯02", "卵かけご飯", "生雞蛋拌飯"},
    {1000, "41_金の卵", "ゴールデンエッグ", "超級無敵尊爵黃金蛋"},
};

std::vector<EggDishData> buildList(int language) {
    std::vector<EggDishData> list;
    list.reserve(kEggDishCount);
    for (int i = 0; i < kEggDishCount; ++i) {
        const DishRow& row = kDishes[i];
        list.push_back(
            {i, row.num, language == 0 ? row.nameJa : row.nameCn, row.fileName, kEggDishInfo[language][i]});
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
