// The progress store's rules (score clamping, new bests, dish flags, language) and its save sequence.
#include "game/progress/GameDataManager.h"

#include <vector>

#include "game/shell/GameManager.h"
#include "lib/core/QabLib_Audio.h"

namespace tamago {

namespace {
constexpr int32_t kDishFlagBase = 100;
constexpr int kDefaultVolume = 100;
}  // namespace

void GameDataManager::awakeInstance() {
    selectLanguage = languageIndexFor(engine().language());
}

void GameDataManager::start() {
    Init();
}

void GameDataManager::Init() {
    if (InitEndFlag) return;
    InitEndFlag = true;
    InitDatas();
    Load();
    handVolumesToAudio(storedBgmVolume(engine().prefs()), storedSeVolume(engine().prefs()));
}

// The audio player stays silent until the stored volumes reach it; without one there is nothing to tell.
void GameDataManager::handVolumesToAudio(int bgmVolume, int seVolume) {
    QabLib_Audio* audio = QabLib_Audio::Instance(engine());
    if (!audio) return;
    audio->SetBGMVolume(bgmVolume);
    audio->SetSEVolume(seVolume);
}

int32_t GameDataManager::languageIndexFor(SystemLanguage language) {
    return language == SystemLanguage::ChineseTraditional || language == SystemLanguage::Chinese ? 1 : 0;
}

int GameDataManager::storedBgmVolume(const Prefs& prefs) {
    return prefs.getInt("BgmVolume", kDefaultVolume);
}
int GameDataManager::storedSeVolume(const Prefs& prefs) {
    return prefs.getInt("SeVolume", kDefaultVolume);
}

std::filesystem::path GameDataManager::saveFilePath(const Engine& engine) {
    return engine.dataDir() / (std::string(SAVE_FILE_NAME) + ".sav");
}

const std::string& GameDataManager::getLangFileStr() {
    return langFileStr.at(static_cast<size_t>(selectLanguage));
}

int32_t GameDataManager::checkMaxScore(int32_t _score) {
    if (_score < 0) return 0;
    if (_score >= DEF_SCORE_MAX * 100) return 0;
    if (_score > DEF_SCORE_MAX) return DEF_SCORE_MAX;
    return _score;
}

void GameDataManager::SetGameScore(int32_t _score) {
    gdNowScore = checkMaxScore(_score);
    if (gdNowScore > gdMaxScore) {
        gdMaxScore = gdNowScore;
        gdMaxScoreUpdateFlag = true;
        Save();
    } else {
        gdMaxScoreUpdateFlag = false;
    }
}

bool GameDataManager::checkEggGetFlag(int32_t no) const {
    return QabLib_GSystem::checkFlag(ef, no + kDishFlagBase);
}
bool GameDataManager::onEggGetFlag(int32_t no) {
    return QabLib_GSystem::flagOn(ef, no + kDishFlagBase);
}
bool GameDataManager::offEggGetFlag(int32_t no) {
    return QabLib_GSystem::flagOFF(ef, no + kDishFlagBase);
}

void GameDataManager::InitDatas() {
    gdNowScore = 0;
    gdMaxScore = 0;
    gdMaxScoreUpdateFlag = false;
    ef.fill(0);
}

bool GameDataManager::Save() {
    return MakeSaveData(true);
}
bool GameDataManager::Load() {
    return MakeSaveData(false);
}

void GameDataManager::BeginNewRun() {
    InitEndFlag = false;
    InitDatas();
    selectLanguage = 0;
}

bool GameDataManager::MakeSaveData(bool saveFlag) {
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->gSys) return false;
    QabLib_GSystem& sys = *manager->gSys;

    std::vector<uint8_t> buffer(SAVE_SIZE, 0);
    auto writeFromMemory = [&] {
        gdMaxScore = checkMaxScore(gdMaxScore);
        QabLib_GSystem::ConnectWrite(gdMaxScore, buffer, 0, 4);
        for (int k = 0; k < DEF_EVENT_SELECT_SAVE_MAX; ++k)
            QabLib_GSystem::ConnectWrite(ef[k], buffer, 4 + 4 * k, 4);
        // The system object writes atomically: a failed write keeps the previous file whole.
        return sys.SaveDataFile(SAVE_FILE_NAME, sys.bytesToAESEncodeBytes(buffer, true));
    };

    if (saveFlag || !sys.CheckDataFile(SAVE_FILE_NAME)) return writeFromMemory();
    // An unreadable file keeps the values in memory; the next save replaces it.
    if (!sys.LoadDataFile(SAVE_FILE_NAME, buffer, false)) return false;

    const std::vector<uint8_t> plain = sys.bytesToAESEncodeBytes(buffer, false);
    gdMaxScore = checkMaxScore(QabLib_GSystem::ConnectRead(plain, 0, 4));
    for (int k = 0; k < DEF_EVENT_SELECT_SAVE_MAX; ++k)
        ef[k] = QabLib_GSystem::ConnectRead(plain, 4 + 4 * k, 4);
    return true;
}

}  // namespace tamago
