// The event demo: a library part that runs an event script with a message window and a selection list,
// the smallest owner of the scripting layer. It shows the eventer slots side by side, the message with
// its markup, and the list that the script builds; a choice is handed back to the script, which branches
// on it. Scene fields name the script and its first eventer.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lib/core/QabLib_Host.h"
#include "lib/script/QabLib_Event.h"
#include "lib/script/QabLib_Message.h"
#include "lib/script/QabLib_SelectList.h"

namespace tamago {

class QabLib_EventDemo : public QabLib_Part {
  public:
    QabLib_EventDemo();
    QabLib_EventDemo(const QabLib_EventDemo& o);
    ~QabLib_EventDemo() override;

    // --- scene fields
    std::string script = "event_demo.ev";
    std::string firstEventer = "main";
    int talkSpeed = 2;  // characters per frame

    void start() override;
    void libraryUpdate(QabLib_Host& host) override;
    void libraryDraw(QabLib_Host& host, QabLib_Graphics& g) override;

    // The pieces, for tests.
    QabLib_Event& events();
    QabLib_Message& window();
    QabLib_SelectList& list(int n);
    const std::array<int32_t, 64>& intVariables() const { return t_; }
    const std::array<int32_t, 8>& flags() const { return ef_; }

  private:
    class Script;
    class Window;
    class List;
    struct Parts;

    void drawSlots(QabLib_Graphics& g);
    void drawWindow(QabLib_Graphics& g);
    void trace();

    std::array<int32_t, 64> t_{};
    std::array<int32_t, 64> p_{};
    std::array<int32_t, 8> ef_{};
    std::unique_ptr<Parts> parts_;
    int32_t messageEventer_ = -1;
    int frames_ = 0;
    bool started_ = false;
};

}  // namespace tamago
