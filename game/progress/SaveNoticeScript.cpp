// The save notice: a panel near the bottom of the screen for a few seconds, then never again this run.
#include "game/progress/SaveNoticeScript.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"
#include "game/progress/GameDataManager.h"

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

void SaveNoticeScript::onGui() {
    if (left_ <= 0 || message_.empty()) return;
    Gui* gui = engine().service<Gui>();
    if (!gui) return;
    const float w = float(engine().screenWidth()), h = float(engine().screenHeight());
    const float fade = std::min(1.0f, left_ / 0.5f);
    const float boxH = std::max(80.0f, h * 0.115f), margin = w * 0.06f;
    const RectF box{margin, h * 0.64f, w - 2 * margin, boxH};
    gui->whiteRect(box, {0.353f, 0.227f, 0.133f, 0.94f * fade});
    GuiStyle style;
    style.fontSize = int(std::max(14.0f, boxH * 0.21f));
    style.color = {1, 0.965f, 0.878f, fade};
    style.align = LineAlign::Center;
    style.wrap = true;
    gui->label({box.x + 10, box.y + boxH * 0.2f, box.w - 20, boxH * 0.75f}, message_, style);
}

}  // namespace tamago
