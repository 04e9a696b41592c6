// The app-wide progress store: last and best score, the unlocked dishes (a flag set), the language
// index of this run, and the load and save of the encrypted save file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "lib/core/QabLib_SaveRecord.h"
#include "platform/engine/SingletonComponent.h"
#include "platform/engine/System.h"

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
    // leaves the previous file in place.
    bool Save();
    bool Load();

    static const std::string& getLangFileStr();

    // 1 for Traditional Chinese and for the generic Chinese some devices report, 0 otherwise.
    static int32_t languageIndexFor(SystemLanguage language);
    // "BgmVolume" and "SeVolume", 100 when not stored.
    static int storedBgmVolume(const Prefs& prefs);
    static int storedSeVolume(const Prefs& prefs);
    static std::filesystem::path saveFilePath(const Engine& engine);

    // Forgets this process's start-up work and progress, for a tool or test that runs a fresh engine.
    static void BeginNewRun();

    void start() override;

  protected:
    void awakeInstance() override;

  private:
    bool MakeSaveData(bool saveFlag);
    static QabSaveRecord recordInMemory();
    void Init();
    void handVolumesToAudio(int bgmVolume, int seVolume);

    static inline std::array<int32_t, DEF_EVENT_SELECT_SAVE_MAX> ef{};
    static inline const std::array<std::string, 2> langFileStr{"", "_cn"};
    static inline bool InitEndFlag = false;
};

}  // namespace tamago
