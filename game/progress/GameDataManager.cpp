// The progress store's rules (score clamping, new bests, dish flags, language) and its save sequence.
#include "game/progress/GameDataManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "game/progress/EggDishFlags.h"
#include "game/shell/GameManager.h"
#include "lib/core/QabLib_Audio.h"

namespace tamago {

namespace {
constexpr int kDefaultVolume = 100;
constexpr int kDamagedCopies = 20;

// A damaged copy's name: savedataa.sav.damaged, then .damaged.2 ... .damaged.20.
std::filesystem::path damagedName(const std::filesystem::path& file, int n) {
    std::filesystem::path copy = file;
    copy += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
    return copy;
}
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
    takeSaveLock();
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
    saveDamaged_ = false;
    saveDamageWhy_.clear();
    damagedCopy_.clear();
    saveNotice_.clear();
    saveTrouble_ = SaveTrouble::None;
    noticesTold_ = 0;
    lastWriteFailed_ = false;
    saveReadProblem_.clear();
    damagedUncopied_ = false;
    InitDatas();
    selectLanguage = 0;
}

QabSaveRecord GameDataManager::recordInMemory() {
    QabSaveRecord record;
    record.score = gdMaxScore;
    std::copy(ef.begin(), ef.end(), record.flags.begin());
    return record;
}

void GameDataManager::tell(std::string line, SaveTrouble trouble) {
    saveNotice_ = std::move(line);
    saveTrouble_ = trouble;
    ++noticesTold_;
    if (printNotices) std::fprintf(stderr, "tamago: %s\n", saveNotice_.c_str());
}

void GameDataManager::takeSaveLock() {
    const std::filesystem::path folder = engine().dataDir();
    if (folder.empty()) {  // an engine without a data folder keeps its progress in memory
        lockProblem_ = "there is no data folder";
        return;
    }
    if (readOnly) {
        lockProblem_ = "this run only reads the save";
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string why;
    auto lock = FolderLock::acquire(folder, std::chrono::milliseconds(SAVE_LOCK_WAIT_MS), &why);
    if (!lock) {
        lockProblem_ = why;
        tell(why + "; progress of this run is not saved",
             why.starts_with("another tamago") ? SaveTrouble::FolderBusy : SaveTrouble::NotSaved);
        return;
    }
    saveLock_ = std::make_unique<FolderLock>(std::move(*lock));
    lockProblem_.clear();
    // A writer killed between its write and its rename leaves its temporary behind; with the lock held
    // no other writer's temporary can be among them.
    removeLeftoverTemporaries(saveFilePath(engine()));
    removeLeftoverTemporaries(folder / "prefs.json");
    for (int n = 1; n <= kDamagedCopies; ++n)
        removeLeftoverTemporaries(damagedName(saveFilePath(engine()), n));
}

bool GameDataManager::retakeDataFolder() {
    if (saveLock_) return true;
    takeSaveLock();
    if (!saveLock_) return false;
    saveReadProblem_.clear();
    damagedUncopied_ = false;
    lastWriteFailed_ = false;
    InitDatas();
    Load();
    handVolumesToAudio(storedBgmVolume(engine().prefs()), storedSeVolume(engine().prefs()));
    return true;
}

void GameDataManager::releaseDataFolder(const std::string& why) {
    saveLock_.reset();
    lockProblem_ = why;
}

std::string GameDataManager::savesRefusedBecause() const {
    if (!saveLock_) return lockProblem_.empty() ? "the data folder is not locked" : lockProblem_;
    if (!saveReadProblem_.empty()) return "cannot read the save file " + saveReadProblem_;
    if (damagedUncopied_)
        return "the damaged save file " + saveFilePath(engine()).string() + " could not be copied aside";
    return {};
}

// The record's bytes are built and read by the library's save codec, the same code that the fuzzer
// and the benchmark drive; this side only decides when, and what the values in memory become.
bool GameDataManager::MakeSaveData(bool saveFlag) {
    GameManager* manager = GameManager::Instance(engine());
    if (!manager || !manager->gSys) return false;
    QabLib_GSystem& sys = *manager->gSys;

    if (saveFlag || !sys.CheckDataFile(SAVE_FILE_NAME)) {
        if (!savesRefusedBecause().empty()) return false;
        gdMaxScore = checkMaxScore(gdMaxScore);
        // The system object writes atomically: a failed write keeps the previous file whole.
        const bool written = sys.SaveDataFile(SAVE_FILE_NAME, encodeSaveFile(sys, recordInMemory()));
        if (!written && !lastWriteFailed_)
            tell("cannot write the save file " + saveFilePath(engine()).string() +
                     " (is the disk full, or the folder not writable?); this progress is not saved yet",
                 SaveTrouble::SaveFailed);
        lastWriteFailed_ = !written;
        return written;
    }
    return readSaveFile(sys);
}

const QabSaveFieldRule& GameDataManager::saveFieldRule() {
    static const QabSaveFieldRule rule = [] {
        QabSaveFieldRule r;
        r.scoreMin = 0;
        r.scoreMax = DEF_SCORE_MAX;
        std::array<int32_t, DEF_EVENT_SELECT_SAVE_MAX> dishFlags{};
        for (int d = 0; d < kEggDishCount; ++d) QabLib_GSystem::flagOn(dishFlags, kDishFlagBase + d);
        for (size_t k = 0; k < dishFlags.size(); ++k) r.flagBits[k] = static_cast<uint32_t>(dishFlags[k]);
        return r;
    }();
    return rule;
}

QabSaveFileReading GameDataManager::readProgress(const QabSaveKeySettings& keys,
                                                 std::span<const uint8_t> fileBytes) {
    QabSaveFileReading reading = readSaveFileBytes(keys, fileBytes, saveFieldRule());
    reading.record.score = checkMaxScore(reading.record.score);
    return reading;
}

bool GameDataManager::readSaveFile(QabLib_GSystem& sys) {
    std::string why;
    bool tooLarge = false;
    const auto bytes = sys.readDataFile(SAVE_FILE_NAME, &why, &tooLarge);
    if (!bytes && tooLarge && readOnly) {  // damaged, and left where it is
        saveReadProblem_.clear();
        saveDamaged_ = true;
        saveDamageWhy_ = why.substr(why.rfind(": it ") + 5);
        return true;
    }
    if (!bytes && tooLarge && saveLock_) {
        // Far past any save: moved aside whole (not read), and progress goes on from memory.
        saveReadProblem_.clear();
        const std::filesystem::path kept = moveOversizeAside();
        damagedCopy_ = kept;
        damagedUncopied_ = kept.empty();
        if (!saveDamaged_) {
            saveDamaged_ = true;
            saveDamageWhy_ = why.substr(why.rfind(": it ") + 5);
            tell("the save file " + saveFilePath(engine()).string() + " is damaged (it " + saveDamageWhy_ +
                     ")" +
                     (kept.empty() ? "; it could not be moved aside, so progress of this run is not saved"
                                   : "; it is kept as " + kept.filename().string()) +
                     "; progress starts from what this run holds",
                 kept.empty() ? SaveTrouble::NotSaved : SaveTrouble::Damaged);
        }
        // Like a missing file, the one moved away is made anew from the values in memory.
        return kept.empty() || MakeSaveData(true);
    }
    if (!bytes) {
        // The values in memory stay, and nothing is written over what could not be read.
        if (saveReadProblem_ != why)
            tell("cannot read the save file " + why + "; progress of this run is not saved",
                 SaveTrouble::NotSaved);
        saveReadProblem_ = why;
        return false;
    }
    saveReadProblem_.clear();
    damagedUncopied_ = false;

    const QabSaveFileReading reading = readProgress(sys.saveKeySettings(), *bytes);
    gdMaxScore = reading.record.score;
    std::copy(reading.record.flags.begin(), reading.record.flags.end(), ef.begin());
    if (reading.damaged) {
        saveDamageWhy_ = reading.why;
        const bool fresh =
            reading.record.score == 0 && std::all_of(ef.begin(), ef.end(), [](int32_t w) { return w == 0; });
        keepDamagedCopy(*bytes, fresh);
    }
    return true;
}

// An oversize file is moved, not copied: a hard link under the first free name (a link never
// replaces an earlier copy), then the save's own name goes.
std::filesystem::path GameDataManager::moveOversizeAside() {
    const std::filesystem::path file = saveFilePath(engine());
    for (int n = 1; n <= kDamagedCopies; ++n) {
        const std::filesystem::path copy = damagedName(file, n);
        std::error_code ec;
        std::filesystem::create_hard_link(file, copy, ec);
        if (ec == std::errc::file_exists) continue;
        if (ec || !std::filesystem::remove(file, ec) || ec) return {};
        syncFolder(file.parent_path());
        return copy;
    }
    return {};
}

// The damaged file is what the player had; before any save may replace it, it is copied aside under
// a name that holds no other copy. Without the data folder's lock nothing is written (nor saved).
void GameDataManager::keepDamagedCopy(std::span<const uint8_t> bytes, bool fresh) {
    const std::filesystem::path file = saveFilePath(engine());
    std::filesystem::path kept;
    for (int n = 1; saveLock_ && n <= kDamagedCopies && kept.empty(); ++n) {
        const std::filesystem::path copy = damagedName(file, n);
        std::error_code ec;
        if (!std::filesystem::exists(copy, ec) && !ec) {
            if (writeFileAtomically(copy, bytes, kPrivateFile)) kept = copy;
            break;
        }
        const auto there = readFileBytes(copy, bytes.size());
        if (there && std::equal(there->begin(), there->end(), bytes.begin(), bytes.end())) kept = copy;
    }
    damagedCopy_ = kept;
    damagedUncopied_ = kept.empty();
    if (saveDamaged_) return;  // told once a run
    saveDamaged_ = true;
    std::string line = "the save file " + file.string() + " is damaged (it " + saveDamageWhy_ + ")";
    if (!kept.empty())
        line += "; a copy is kept as " + kept.filename().string();
    else if (saveLock_)
        line += "; it could not be copied aside, so progress of this run is not saved";
    line += fresh ? "; progress starts fresh" : "; the progress it still holds is kept";
    tell(std::move(line), kept.empty() && saveLock_ ? SaveTrouble::NotSaved : SaveTrouble::Damaged);
}

}  // namespace tamago
