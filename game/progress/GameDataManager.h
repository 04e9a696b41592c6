// The app-wide progress store: last and best score, the unlocked dishes (a flag set), the language
// index of this run, and the load and save of the encrypted save file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/SingletonComponent.h"
#include "engine/System.h"
#include "lib/core/QabLib_SaveRecord.h"
#include "platform/backend/SaveTransfer.h"

namespace tamago {

class Prefs;

class GameDataManager : public SingletonComponent<GameDataManager> {
  public:
    static constexpr int32_t DEF_SCORE_MAX = 99999;
    static constexpr int32_t DEF_EVENT_SELECT_SAVE_MAX = QabSaveRecord::FLAG_WORDS;
    static constexpr int32_t SAVE_SIZE = QabSaveRecord::SIZE;
    static constexpr const char* SAVE_FILE_NAME = "savedataa";

    // Class-wide, so they outlive any one component and are read directly by the screens.
    static inline int32_t gdMaxScore = 0;
    static inline int32_t gdNowScore = 0;
    static inline bool gdMaxScoreUpdateFlag = false;
    static inline int32_t selectLanguage = 0;

    // Records a finished round; a strictly better score becomes the best and is saved at once.
    void SetGameScore(int32_t _score);
    static int32_t checkMaxScore(int32_t _score);

    bool checkEggGetFlag(int32_t no) const;
    bool onEggGetFlag(int32_t no);
    bool offEggGetFlag(int32_t no);

    static void InitDatas();
    // Both answer whether the file was written (Save) or read or created (Load). A failed write
    // leaves the previous file in place. Save refuses (false) while savesRefusedBecause() is set.
    bool Save();
    bool Load();
    // A save that could not be written is tried again at the next safe moment (the title, going to the
    // background, quitting; any later Save too): answers whether what is in memory is on disk now.
    bool SaveIfPending();
    // Whether the progress in memory is in the save file: false after a failed write until one lands,
    // and while saves are refused.
    bool progressKept() const { return !lastWriteFailed_ && savesRefusedBecause().empty(); }
    // --- carrying progress between devices ------------------------------------------------------
    // The save file's bytes of the progress in memory: the same 8192 bytes a save writes.
    std::vector<uint8_t> exportSave() const;
    // Takes a save file made by this game (an export, or a save copied from another device) as the
    // progress, and saves it; the save it replaces becomes the previous generation. A file that is not
    // a whole, genuine save is refused and nothing changes: false, with `why` completing "FILE ...":
    // "is 100 bytes long, not 8192", "holds bytes that no save writes", or why saves are refused.
    bool importSave(std::span<const uint8_t> bytes, std::string& why);
    // The options window's export and import, through the platform's SaveTransfer service; each is
    // told on screen (where the file went, or why nothing changed).
    static constexpr const char* kExportName = kSaveExportName;
    void ExportSave();
    void ImportSave();
    // What the player chose to import (`from` names it in the lines), handed over by the platform.
    static void importOffered(Engine& engine, std::span<const uint8_t> bytes, const std::string& from);
    // Nothing could be taken (`line` says why; nothing changed), told as a refused import.
    static void importUnreadable(Engine& engine, const std::string& line);
    // Where the last export went, for the player's notice.
    static const std::string& exportedTo() { return exportedTo_; }
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
    // A scene that cannot load sends the game elsewhere (the shell's scene change): what is in memory
    // is saved first, and the player is told.
    void onSceneLoadFailed(const std::string& scene, const std::string& error) override;

    // --- the save file's health, for the title screen and `tamago save` --------------------------
    // True once a load of this run found the save file damaged (wrong size, or bytes a save never
    // writes). The file was then copied aside (damagedCopyPath(): savedataa.sav.damaged, or
    // .damaged.2 ... when that name holds another copy), progress came from what the file could still
    // vouch for or started fresh, and saveNotice() was told once; the title screen may show it again.
    static bool saveWasDamaged() { return saveDamaged_; }
    // What is wrong with it, following "it ": "is 0 bytes long, not 8192", ...
    static const std::string& saveDamage() { return saveDamageWhy_; }
    // Where the damaged file was copied; empty when no copy could be made (saves are then refused).
    static const std::filesystem::path& damagedCopyPath() { return damagedCopy_; }
    // The last line told about the save: a damaged or unreadable save file, a busy data folder, a save
    // that could not be written ("" if none).
    static const std::string& saveNotice() { return saveNotice_; }
    // What the last line told is about, for the player's sentence on screen; and how many lines have
    // been told this run, so the screen tells each new one.
    enum class SaveTrouble {
        None,
        Damaged,
        FolderBusy,
        NotSaved,
        SaveFailed,
        SavedLater,
        SceneFailed,
        Exported,
        ExportFailed,
        Imported,
        ImportRefused
    };
    static SaveTrouble saveTrouble() { return saveTrouble_; }
    static int noticesTold() { return noticesTold_; }
    // "<path>: it is a folder, not a file" when the last load met a file it could not read, else "".
    static const std::string& saveReadProblem() { return saveReadProblem_; }
    // Whether saveNotice() goes to stderr as it happens; `tamago save` words its own lines.
    static inline bool printNotices = true;
    // Whether this run only looks (`tamago save show`): the data folder is neither locked nor changed
    // (no save is created, no damaged copy kept, no temporary removed) and every save is refused.
    static inline bool readOnly = false;
    // Why saves are refused this run ("" when they are not): another process holds the data folder,
    // the file there could not be read (it is never written over), or a damaged file could not be
    // copied aside.
    std::string savesRefusedBecause() const;
    // Whether this instance holds the data folder (see saveLock_).
    bool holdsDataFolder() const { return saveLock_ != nullptr; }
    // The data folder came free after start-up (a browser tab that held it closed): takes it and reads
    // the save again, as the other holder left it, before anything is written. True when held.
    bool retakeDataFolder();
    // Lets the data folder go to another holder (a browser tab the player moved the game to); saves
    // are refused from then on, for `why`.
    void releaseDataFolder(const std::string& why);
    // How long start-up waits for another process to let go of the data folder.
    static constexpr int SAVE_LOCK_WAIT_MS = 1500;

    GameDataManager() = default;
    // A copy (instantiate) holds no lock; only the serving instance takes one.
    GameDataManager(const GameDataManager& other) : SingletonComponent<GameDataManager>(other) {}

    static const std::string& getLangFileStr();

    // 1 for Traditional Chinese and for the generic Chinese some devices report, 0 otherwise.
    static int32_t languageIndexFor(SystemLanguage language);
    // "BgmVolume" and "SeVolume", 100 when not stored.
    static int storedBgmVolume(const Prefs& prefs);
    static int storedSeVolume(const Prefs& prefs);
    static std::filesystem::path saveFilePath(const Engine& engine);
    // The save before the last good one, kept by every save that replaces a good file (same format,
    // written as atomically): what a damaged save falls back on, block by block.
    static std::filesystem::path previousGenerationPath(const Engine& engine);
    // What this game's saves hold: a best score of 0-DEF_SCORE_MAX and no flag but the dishes'. A file
    // that decrypts to anything else is damaged, and only its blocks that still read as such are taken.
    static const QabSaveFieldRule& saveFieldRule();
    // What a load takes from these file bytes (fields not vouched for are zero), and whether they are
    // damaged and why; the score is clamped as every load clamps it.
    static QabSaveFileReading readProgress(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes,
                                           std::optional<std::span<const uint8_t>> previous = std::nullopt);

    // Forgets this process's start-up work and progress, for a tool or test that runs a fresh engine.
    static void BeginNewRun();

    void start() override;

  protected:
    void awakeInstance() override;

  private:
    bool MakeSaveData(bool saveFlag);
    static QabSaveRecord recordInMemory();
    void Init();
    void takeSaveLock();
    bool readSaveFile(QabLib_GSystem& sys);
    void keepDamagedCopy(std::span<const uint8_t> bytes, bool fresh, bool fromPrevious);
    std::optional<std::vector<uint8_t>> readPreviousGeneration() const;
    void takeReading(const QabSaveFileReading& reading);
    std::filesystem::path moveOversizeAside();
    void handVolumesToAudio(int bgmVolume, int seVolume);

    static inline std::array<int32_t, DEF_EVENT_SELECT_SAVE_MAX> ef{};
    static inline const std::array<std::string, 2> langFileStr{"", "_cn"};
    static inline bool InitEndFlag = false;

    static void tell(std::string line, SaveTrouble trouble);

    static inline bool saveDamaged_ = false;
    static inline std::string saveDamageWhy_;
    static inline std::filesystem::path damagedCopy_;
    static inline std::string saveNotice_;
    static inline SaveTrouble saveTrouble_ = SaveTrouble::None;
    static inline int noticesTold_ = 0;
    static inline bool lastWriteFailed_ = false;  // a failed write is told once until one succeeds
    static inline std::string saveReadProblem_;   // "<path>: it is a folder, ..." of the last load
    static inline bool damagedUncopied_ = false;  // the last load met a damaged file it could not copy
    // The save file's bytes while they are known good (read genuine, or written), and the previous
    // generation's as last written: what the next save keeps as the previous generation.
    static inline std::optional<std::vector<uint8_t>> goodOnDisk_;
    static inline std::optional<std::vector<uint8_t>> previousOnDisk_;
    static inline std::string exportedTo_;
    // The data folder's lock, held by the serving instance from start-up on: the run is one long
    // read-modify-write of the save (loaded at start, saved after rounds), so no other writer may
    // interleave. None when another process held it.
    std::unique_ptr<FolderLock> saveLock_;
    std::string lockProblem_;
};

}  // namespace tamago
