// The save notice: a panel near the bottom of the screen for a few seconds, then never again this run.
#include "game/progress/SaveNoticeScript.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/SceneChangeManager.h"

namespace tamago {

std::string SaveNoticeScript::playerMessage(int languageIndex) {
    using Trouble = GameDataManager::SaveTrouble;
    const bool zh = languageIndex == 1;
    switch (GameDataManager::saveTrouble()) {
        case Trouble::None:
            return {};
        case Trouble::Damaged:
            return zh ? "存檔已損壞。已保留一份備份，\n從還能讀取的紀錄繼續。"
                      : "セーブデータが壊れていました。\nコピーを残し、読めた記録から続けます。";
        case Trouble::FolderBusy:
            return zh ? "另一個遊戲正在使用存檔，\n本次的紀錄不會儲存。"
                      : "ほかのゲームがセーブデータを使用中です。\n今回の記録は保存されません。";
        case Trouble::NotSaved:
            return zh ? "無法使用存檔，\n本次的紀錄不會儲存。"
                      : "セーブデータを使えません。\n今回の記録は保存されません。";
        case Trouble::SaveFailed:
            return zh ? "無法儲存紀錄。\n請確認儲存空間是否足夠。"
                      : "記録を保存できませんでした。\n空き容量を確かめてください。";
        case Trouble::SceneFailed:
            if (SceneChangeManager::FallbackScene() == "game_title")
                return zh ? "無法開啟畫面，\n將返回標題畫面。"
                          : "画面を開けませんでした。\nタイトルに戻ります。";
            return zh ? "無法開啟畫面，\n將返回上一個畫面。"
                      : "画面を開けませんでした。\n前の画面に戻ります。";
        case Trouble::Exported:
            return (zh ? "已匯出存檔：\n" : "セーブデータを書き出しました:\n") +
                   GameDataManager::exportedTo();
        case Trouble::ExportFailed:
            return zh ? "無法匯出存檔。" : "セーブデータを書き出せませんでした。";
        case Trouble::Imported:
            return zh ? "已匯入存檔。\n原本的存檔已保留備份。"
                      : "セーブデータを読み込みました。\n元のデータは控えに残しています。";
        case Trouble::ImportRefused:
            return zh ? "此檔案不是存檔或已損壞，\n沒有做任何變更。"
                      : "このファイルはセーブデータではないか、\n壊れています。何も変えていません。";
        case Trouble::SavedLater:
            return zh ? "先前未能儲存的紀錄\n已經儲存了。" : "保存できなかった記録を\n保存しました。";
    }
    return {};
}

void SaveNoticeScript::update() {
    // Each new trouble the progress store tells is shown once, whichever scene is up; the store tells
    // start-up's before the first frame.
    if (seen_ != GameDataManager::noticesTold()) {
        seen_ = GameDataManager::noticesTold();
        const bool toldByPage = folderBusyToldByPage &&
                                GameDataManager::saveTrouble() == GameDataManager::SaveTrouble::FolderBusy;
        message_ = toldByPage ? std::string() : playerMessage(GameDataManager::selectLanguage);
        left_ = message_.empty() ? 0 : showSeconds;
        return;
    }
    if (left_ > 0) left_ -= engine().time().unscaledDeltaTime();
}

namespace {

// The widest line of a sentence in ems: a character of three or more UTF-8 bytes (the CJK ones) is
// one, any other about half.
float longestLineEms(const std::string& text) {
    float longest = 0, line = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            longest = std::max(longest, line);
            line = 0;
            ++i;
            continue;
        }
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        line += n >= 3 ? 1.0f : 0.55f;
        i += n;
    }
    return std::max(longest, line);
}

}  // namespace

void SaveNoticeScript::leaveOutOfThisFrame(const Engine& engine) {
    leftOutFrame_ = engine.frame();
}

void SaveNoticeScript::onGui() {
    if (left_ <= 0 || message_.empty()) return;
    if (leftOutFrame_ == engine().frame()) return;  // a capture of this frame shows the game alone
    Gui* gui = engine().service<Gui>();
    if (!gui) return;
    const float w = float(engine().screenWidth()), h = float(engine().screenHeight());
    const float fade = std::min(1.0f, left_ / 0.5f);
    const float margin = w * 0.06f;
    float boxH = std::max(80.0f, h * 0.115f);
    // Each line of the sentence fits the panel's width as it is (a narrow phone gets a smaller size
    // rather than a wrapped third line), and the panel is tall enough for all of them.
    float font = boxH * 0.21f;
    if (const float ems = longestLineEms(message_); ems > 0)
        font = std::min(font, (w - 2 * margin - 20) / (ems * 1.08f));
    font = std::max(12.0f, font);
    const int lines = 1 + int(std::count(message_.begin(), message_.end(), '\n'));
    boxH = std::max(boxH, (lines * font * 1.45f) / 0.75f);
    const RectF box{margin, std::min(h * 0.64f, h - boxH - margin), w - 2 * margin, boxH};
    gui->whiteRect(box, {0.353f, 0.227f, 0.133f, 0.94f * fade});
    GuiStyle style;
    style.fontSize = int(font);
    style.color = {1, 0.965f, 0.878f, fade};
    style.align = LineAlign::Center;
    style.wrap = true;
    gui->label({box.x + 10, box.y + boxH * 0.2f, box.w - 20, boxH * 0.75f}, message_, style);
}

}  // namespace tamago
