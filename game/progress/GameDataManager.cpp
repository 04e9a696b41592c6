// The progress store's rules (score clamping, new bests, dish flags, language) and its save sequence.
#include "game/progress/GameDataManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "game/progress/EggDishFlags.h"
#include "game/shell/GameManager.h"
#include "lib/core/QabLib_Audio.h"
#include "platform/backend/SaveTransfer.h"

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
std::filesystem::path GameDataManager::previousGenerationPath(const Engine& engine) {
    std::filesystem::path p = saveFilePath(engine);
    return p += ".previous";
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

std::vector<uint8_t> GameDataManager::exportSave() const {
    GameManager* manager = GameManager::Instance(engine());
    if (!manager || !manager->gSys) return {};
    return encodeSaveFile(*manager->gSys, recordInMemory());
}

bool GameDataManager::importSave(std::span<const uint8_t> bytes, std::string& why) {
    GameManager* manager = GameManager::Instance(engine());
    if (!manager || !manager->gSys) {
        why = "cannot be taken: the game is not set up";
        return false;
    }
    const QabSaveFileReading reading = readProgress(manager->gSys->saveKeySettings(), bytes);
    if (reading.damaged) {
        why = "is not a save of this game, or is damaged (it " + reading.why + ")";
        return false;
    }
    if (const std::string refused = savesRefusedBecause(); !refused.empty()) {
        why = "cannot be taken now: " + refused;
        return false;
    }
    const int32_t best = gdMaxScore;
    const auto flags = ef;
    const bool wasPending = lastWriteFailed_;
    takeReading(reading);
    if (!Save()) {
        gdMaxScore = best;  // nothing changes: not in memory either
        ef = flags;
        lastWriteFailed_ = wasPending;
        why = "could not be saved: the save file " + saveFilePath(engine()).string() + " cannot be written";
        return false;
    }
    return true;
}

void GameDataManager::ExportSave() {
    SaveTransfer* transfer = engine().service<SaveTransfer>();
    const std::vector<uint8_t> bytes = exportSave();
    const std::string to = transfer && !bytes.empty() ? transfer->offerDownload(bytes, kExportName) : "";
    exportedTo_ = to;
    if (to.empty())
        tell("the save could not be exported", SaveTrouble::ExportFailed);
    else
        tell("the save is exported to " + to, SaveTrouble::Exported);
}

void GameDataManager::ImportSave() {
    if (SaveTransfer* transfer = engine().service<SaveTransfer>()) transfer->requestUpload();
}

void GameDataManager::importOffered(Engine& engine, std::span<const uint8_t> bytes, const std::string& from) {
    GameDataManager* store = Instance(engine);
    if (!store) return;
    std::string why;
    const bool imported = store->importSave(bytes, why);
    // The trace's frame says what became of it, and the best score the game holds after it.
    engine.trace().set("saveImport", imported ? "imported" : "refused");
    engine.trace().set("best", gdMaxScore);
    if (imported)
        tell("the save " + from + " is imported; the one it replaced is kept as " +
                 previousGenerationPath(engine).filename().string(),
             SaveTrouble::Imported);
    else
        tell(from + " " + why + "; nothing changed", SaveTrouble::ImportRefused);
}

void GameDataManager::importUnreadable(Engine& engine, const std::string& line) {
    engine.trace().set("saveImport", "refused");
    engine.trace().set("best", gdMaxScore);
    tell(line + "; nothing changed", SaveTrouble::ImportRefused);
}

bool GameDataManager::SaveIfPending() {
    return !lastWriteFailed_ || Save();
}

// Going to the background may be the last the game hears before the system ends it.
void GameDataManager::onApplicationPause(bool paused) {
    if (paused) SaveIfPending();
}

void GameDataManager::onSceneLoadFailed(const std::string& scene, const std::string&) {
    if (Instance(engine()) != this) return;
    if (saveLock_) Save();
    tell("the scene " + scene + " could not be loaded; the game goes on elsewhere", SaveTrouble::SceneFailed);
}

// The program ends: a save still pending gets its last try.
void GameDataManager::onApplicationQuit() {
    if (saveLock_) SaveIfPending();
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
    goodOnDisk_.reset();
    previousOnDisk_.reset();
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
    if (printNotices) std::fprintf(stderr, "tamago: %s\n", printableLine(saveNotice_).c_str());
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
    removeLeftoverTemporaries(previousGenerationPath(engine()));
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
        const std::vector<uint8_t> bytes = encodeSaveFile(sys, recordInMemory());
        // The good file about to be replaced becomes the previous generation first, so that at every
        // moment both files on disk are whole saves.
        if (goodOnDisk_ && *goodOnDisk_ != bytes && previousOnDisk_ != goodOnDisk_ &&
            writeFileAtomically(previousGenerationPath(engine()), *goodOnDisk_, kPrivateFile))
            previousOnDisk_ = goodOnDisk_;
        // The system object writes atomically: a failed write keeps the previous file whole.
        const bool written = sys.SaveDataFile(SAVE_FILE_NAME, bytes);
        if (!written && !lastWriteFailed_)
            tell("cannot write the save file " + saveFilePath(engine()).string() +
                     " (is the disk full, or the folder not writable?); this progress is not saved yet",
                 SaveTrouble::SaveFailed);
        if (written && lastWriteFailed_)
            tell("the save file " + saveFilePath(engine()).string() +
                     " is written now; the progress that was not saved before is kept",
                 SaveTrouble::SavedLater);
        if (written) goodOnDisk_ = bytes;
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
                                                 std::span<const uint8_t> fileBytes,
                                                 std::optional<std::span<const uint8_t>> previous) {
    QabSaveFileReading reading = readSaveFileBytes(keys, fileBytes, saveFieldRule(), previous);
    reading.record.score = checkMaxScore(reading.record.score);
    return reading;
}

std::optional<std::vector<uint8_t>> GameDataManager::readPreviousGeneration() const {
    auto bytes = readFileBytes(previousGenerationPath(engine()), size_t(SAVE_SIZE));
    if (bytes) previousOnDisk_ = *bytes;
    return bytes;
}

void GameDataManager::takeReading(const QabSaveFileReading& reading) {
    gdMaxScore = reading.record.score;
    std::copy(reading.record.flags.begin(), reading.record.flags.end(), ef.begin());
}

bool GameDataManager::readSaveFile(QabLib_GSystem& sys) {
    std::string why;
    bool tooLarge = false;
    const auto bytes = sys.readDataFile(SAVE_FILE_NAME, &why, &tooLarge);
    if (!bytes && tooLarge) {
        // Far past any save: its head is read like any damaged save's (with the previous generation
        // behind it); then it is moved aside whole, and a save of what was taken replaces it.
        saveReadProblem_.clear();
        const auto previous = readPreviousGeneration();
        const auto head =
            readFileHead(saveFilePath(engine()), size_t(SAVE_SIZE)).value_or(std::vector<uint8_t>{});
        const QabSaveFileReading reading =
            readProgress(sys.saveKeySettings(), head,
                         previous ? std::optional<std::span<const uint8_t>>(*previous) : std::nullopt);
        takeReading(reading);
        goodOnDisk_.reset();
        const bool fresh =
            gdMaxScore == 0 && std::all_of(ef.begin(), ef.end(), [](int32_t w) { return w == 0; });
        const std::string heldWhy = why.substr(why.rfind(": it ") + 5);
        if (readOnly || !saveLock_) {  // damaged, and left where it is
            saveDamaged_ = true;
            saveDamageWhy_ = heldWhy;
            return true;
        }
        const std::filesystem::path kept = moveOversizeAside();
        damagedCopy_ = kept;
        damagedUncopied_ = kept.empty();
        if (!saveDamaged_) {
            saveDamaged_ = true;
            saveDamageWhy_ = heldWhy;
            tell("the save file " + saveFilePath(engine()).string() + " is damaged (it " + saveDamageWhy_ +
                     ")" +
                     (kept.empty() ? "; it could not be moved aside, so progress of this run is not saved"
                                   : "; it is kept as " + kept.filename().string()) +
                     (fresh                  ? "; progress starts fresh"
                      : reading.fromPrevious ? "; the progress it still holds is kept, the rest from the "
                                               "previous save " +
                                                   previousGenerationPath(engine()).filename().string()
                                             : "; the progress it still holds is kept"),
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

    QabSaveFileReading reading = readProgress(sys.saveKeySettings(), *bytes);
    if (!reading.damaged) {
        goodOnDisk_ = *bytes;
        takeReading(reading);
        return true;
    }
    goodOnDisk_.reset();
    // A damaged save falls back on the previous generation for what it no longer holds.
    if (const auto previous = readPreviousGeneration())
        reading = readProgress(sys.saveKeySettings(), *bytes, std::span<const uint8_t>(*previous));
    takeReading(reading);
    saveDamageWhy_ = reading.why;
    const bool fresh =
        reading.record.score == 0 && std::all_of(ef.begin(), ef.end(), [](int32_t w) { return w == 0; });
    keepDamagedCopy(*bytes, fresh, reading.fromPrevious);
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
void GameDataManager::keepDamagedCopy(std::span<const uint8_t> bytes, bool fresh, bool fromPrevious) {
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
    line += fresh          ? "; progress starts fresh"
            : fromPrevious ? "; the progress it still holds is kept, the rest from the previous save " +
                                 previousGenerationPath(engine()).filename().string()
                           : "; the progress it still holds is kept";
    tell(std::move(line), kept.empty() && saveLock_ ? SaveTrouble::NotSaved : SaveTrouble::Damaged);
}

}  // namespace tamago
