// The progress store's rules (score clamping, new bests, dish flags, language) and its save sequence.
#include "game/progress/GameDataManager.h"

#include <algorithm>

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

QabSaveRecord GameDataManager::recordInMemory() {
    QabSaveRecord record;
    record.score = gdMaxScore;
    std::copy(ef.begin(), ef.end(), record.flags.begin());
    return record;
}

// The record's bytes are built and read by the library's save codec, the same code that the fuzzer
// and the benchmark drive; this side only decides when, and what the values in memory become.
bool GameDataManager::MakeSaveData(bool saveFlag) {
    GameManager* manager = GameManager::Instance(engine());
    if (!manager || !manager->gSys) return false;
    QabLib_GSystem& sys = *manager->gSys;

    if (saveFlag || !sys.CheckDataFile(SAVE_FILE_NAME)) {
        gdMaxScore = checkMaxScore(gdMaxScore);
        // The system object writes atomically: a failed write keeps the previous file whole.
        return sys.SaveDataFile(SAVE_FILE_NAME, encodeSaveFile(sys, recordInMemory()));
    }
    // An unreadable file keeps the values in memory; the next save replaces it.
    QabBytes buffer(SAVE_SIZE, 0);
    if (!sys.LoadDataFile(SAVE_FILE_NAME, buffer, false)) return false;

    const QabSaveRecord record = decodeSaveFile(sys, buffer);
    gdMaxScore = checkMaxScore(record.score);
    std::copy(record.flags.begin(), record.flags.end(), ef.begin());
    return true;
}

}  // namespace tamago
