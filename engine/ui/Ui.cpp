// Registration of the UI kinds and installation of the UI systems, passes and services.
#include "engine/ui/Ui.h"

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/internal/CanvasPass.h"
#include "engine/ui/internal/EventTrigger.h"

namespace tamago {

// The strings are the names scene data uses for kinds, fields and operations, so renaming one
// breaks scenes that mention it, while a C++ member can be renamed freely as long as its pointer
// here follows.
void registerUiKinds(Registry& reg) {
    reg.add<Canvas>("Canvas")
        .field("sortOrder", &Canvas::sortOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    reg.add<GraphicRaycaster>("GraphicRaycaster");
    reg.add<UIImage>("Image")
        .field("sprite", &UIImage::sprite)
        .animated()
        .field("color", &UIImage::color)
        .animated()
        .field("raycastTarget", &UIImage::raycastTarget)
        .op("SetNativeSize", &UIImage::setNativeSize);
    // The alignment field is read through FieldCodec<TextAlign>, so scenes may give a name or an
    // index from 0 to 8.
    reg.add<UIText>("Text")
        .field("text", &UIText::text)
        .field("fontSize", &UIText::fontSize)
        .field("color", &UIText::color)
        .field("alignment", &UIText::alignment)
        .field("wrap", &UIText::wrap)
        .field("outline", &UIText::outline)
        .field("outlineColor", &UIText::outlineColor)
        .field("outlineDistance", &UIText::outlineDistance)
        .field("raycastTarget", &UIText::raycastTarget)
        .op("SetText", &UIText::SetText);
    reg.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .animated()
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    reg.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("pressedSprite", &Button::pressedSprite)
        .op("SetInteractable", &Button::SetInteractable);
    // The value field is bound to the bare member, whereas the SetValue operation goes through
    // setValue, which clamps and runs onValueChanged. A value written straight to the member
    // reaches the fill and handle at the next lateUpdate.
    reg.add<Slider>("Slider")
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("SetValue", &Slider::SetValue);
    reg.add<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate);
    reg.add<GridLayoutGroup>("GridLayoutGroup")
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("columns", &GridLayoutGroup::columns)
        .field("padding", &GridLayoutGroup::padding)
        .field("fitHeight", &GridLayoutGroup::fitHeight);
    // Here the scene names differ from the members: onPointerDown fills downCalls, onPointerUp
    // fills upCalls and onClick fills clickCalls.
    reg.add<EventTrigger>("EventTrigger")
        .field("onPointerDown", &EventTrigger::downCalls)
        .field("onPointerUp", &EventTrigger::upCalls)
        .field("onClick", &EventTrigger::clickCalls);
}

// Ties the UI's registrations to one object's lifetime. The engine is given the addresses of its
// members, so it has to stay at one place in memory and be destroyed while the engine still
// exists.
class UiRuntime {
  public:
    // Members are built in declaration order, so texts_ exists before canvasPass_ takes a
    // reference to it, and all of them exist before the body hands their addresses to the engine.
    UiRuntime(Engine& engine, std::unique_ptr<FontService> fonts)
        : engine_(engine), fonts_(std::move(fonts)), canvasPass_(texts_) {
        engine.addSystem(&events_);
        engine.addDrawPass(&canvasPass_);
        // The cover pass lives inside canvasPass_ but is added separately, because it has its own
        // draw order and runs before the world.
        engine.addDrawPass(&canvasPass_.coverPass());
        engine.setService<EventSystem>(&events_);
        engine.setService<TextCache>(&texts_);
        // Without fonts, a FontService that is already set stays in place.
        if (fonts_) engine.setService<FontService>(fonts_.get());
    }
    // The destructor body runs before any member is destroyed, so the engine drops its pointers
    // while they are still valid.
    ~UiRuntime() {
        engine_.removeSystem(&events_);
        engine_.removeDrawPass(&canvasPass_.coverPass());
        engine_.removeDrawPass(&canvasPass_);
        engine_.setService<EventSystem>(nullptr);
        engine_.setService<TextCache>(nullptr);
        // Clears the service only if it is still this one, so a FontService set later by other
        // code is kept.
        if (fonts_ && engine_.service<FontService>() == fonts_.get())
            engine_.setService<FontService>(nullptr);
    }

  private:
    Engine& engine_;
    std::unique_ptr<FontService> fonts_;
    EventSystem events_;
    TextCache texts_;
    // Has to stay declared after texts_: members are destroyed in reverse order, so the pass goes
    // before the cache it refers to.
    CanvasPass canvasPass_;
};

// Defined here because deleting needs the complete class. Ui.h only declares UiRuntime, and this
// deleter lets other files destroy a UiHandle without seeing it.
void UiRuntimeDeleter::operator()(UiRuntime* r) const {
    delete r;
}

// The caller owns the result; ignoring the returned handle destroys the runtime at once and
// removes the UI again.
UiHandle installUi(Engine& engine, std::unique_ptr<FontService> fonts) {
    return UiHandle(new UiRuntime(engine, std::move(fonts)));
}

}  // namespace tamago
