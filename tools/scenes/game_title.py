#!/usr/bin/env python3
"""The title scene, every object at the paths the title's code looks for. The build runs it
(cmake/Scenes.cmake) and writes the scene file and its header of paths and animator parameters
(game/title/GameTitleScene.h) into the build tree; see scene_contract.py.
"""
import scene_contract
from schema import component

TITLE = "GameTitleController"
CTRL = "GameTitleControllerScript"
REFERENCE = [640, 960]
VEIL = "#3d2a18"


def ref(path):
    return {"object": path}


def call(target, kind, op):
    return {"target": target, "kind": kind, "call": op}


def title_call(op):
    return call(TITLE, CTRL, op)


SE = title_call("PlayButtonSE")


def obj(name, active=None, position=None, rect=None, components=None, children=None, scale=None):
    # The keys in the order the scene file has always had them.
    o = {"name": name}
    for key, value in (("active", active), ("position", position), ("rect", rect), ("components", components),
                       ("children", children), ("scale", scale)):
        if value is not None:
            o[key] = value
    return o


def R(anchored, size, amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(anchored),
            "sizeDelta": list(size), "pivot": list(pivot)}


FULL = R((0, 0), (0, 0), (0, 0), (1, 1))


def sprite(path, **kw):
    return {"sprite": path, **kw}


def image(path=None, color=None, raycast=None):
    fields = {}
    if path:
        fields["sprite"] = sprite(path)
    if color:
        fields["color"] = color
    if raycast is not None:
        fields["raycastTarget"] = raycast
    return component("Image", **fields)


def by_language(path):
    # The picture of the run's language: Japanese first, Traditional Chinese second.
    return component("LangAutoChangeScript", sprite=[sprite(path), sprite(path.replace(".png", "_cn.png"))])


def button(on_click, pressed=None, pressed_color="#ffffff"):
    fields = {"pressedSprite": sprite(pressed)} if pressed else {}
    return component("Button", **fields, pressedColor=pressed_color, onClick=on_click)


def canvas(sort_order):
    return [component("Canvas", sortOrder=sort_order, referenceResolution=REFERENCE, matchWidthOrHeight=0),
            component("CanvasFitScript"), component("GraphicRaycaster")]


def popup_animator(controller):
    return component("Animator", controller={"controller": "anim/" + controller})


def label_button(name, anchored, size, face, label, label_size, on_click, offset, extra=()):
    """A worded button: its face, the pressed face, and a label child that drops half the offset."""
    comps = [image("title/%s.png" % face), button(on_click, "title/%s_pressed.png" % face), *extra,
             component("ButtonLabelPressScript", pressedOffset=offset)]
    text = "title/label_%s.png" % label
    return obj(name, rect=R(anchored, size), components=comps, children=[
        obj("Label", rect=R((0, offset / 2), label_size), components=[image(text, raycast=False), by_language(text)]),
    ])


def icon_button(name, anchored, face, on_click, extra=()):
    return obj(name, rect=R(anchored, (110, 106)),
               components=[image("title/%s.png" % face), button(on_click, "title/%s_pressed.png" % face), *extra],
               children=[])


def cream_button(name, anchored, label, op):
    return label_button(name, anchored, (240, 100), "btn_cream", label, (220, 80), [title_call(op), SE], 8)


def text_button(name, anchored, op, active=None):
    """A cream button worded in code (the title controller writes the player's language)."""
    return obj(name, active=active, rect=R(anchored, (250, 84)), components=[
        image("title/btn_cream.png"), button([title_call(op), SE], "title/btn_cream_pressed.png"),
        component("ButtonLabelPressScript", pressedOffset=8)], children=[
        obj("Label", rect=R((0, 4), (230, 64)), components=[
            component("Text", text="", fontSize=28, color="#5a3a22", alignment="MiddleCenter",
             wrap=False, raycastTarget=False)]),
    ])


def veil():
    return obj("Veil", rect=FULL, components=[image(color=VEIL, raycast=True)], children=[])


def panel(anchored, size, picture, children):
    path = "title/%s.png" % picture
    return obj("Panel", rect=R(anchored, size), components=[image(path), by_language(path)], children=children)


def slider(name, op):
    path = "OptionCanvas/Root/Panel/" + name
    return obj(name, rect=R((0, 80 if name == "SliderBGM" else -90), (440, 40)), components=[
        image("title/slider_track.png"),
        component("Slider", value=1, fillRect=ref(path + "/Fill"), handleRect=ref(path + "/Handle"),
         onValueChanged=[title_call(op)]),
    ], children=[
        obj("Fill", rect=R((4, 0), (-4, -8), (0, 0), (0, 1), (0, 0.5)),
            components=[image(color="#ffc531", raycast=False)]),
        obj("Handle", rect=R((0, 0), (72, 72), (0, 0.5)), components=[image("title/slider_handle.png")]),
    ])


START = "TitleCanvas/SafeArea/ButtonStart"

objects = [
    {"prefab": "ManagerObject"},
    obj("Main Camera", position=[0, 0, -10], components=[
        component("Camera", orthographicSize=5.69, backgroundColor="#fbe3c4"), component("MainCamera")]),
    obj(TITLE, components=[component(
        CTRL,
        goOptionCanvas=ref("OptionCanvas"),
        goAppQuitCanvas=ref("AppQuitCanvas"),
        goAppStartCanvas=ref("AppStartCanvas"),
        goOptionSliderBGM=ref("OptionCanvas/Root/Panel/SliderBGM"),
        goOptionSliderSE=ref("OptionCanvas/Root/Panel/SliderSE"),
        goOptionExportLabel=ref("OptionCanvas/Root/ButtonExport/Label"),
        goOptionImportLabel=ref("OptionCanvas/Root/ButtonImport/Label"),
        goOptionReportButton=ref("OptionCanvas/Root/ButtonReport"),
        goGameLoadingImage=ref("AppStartCanvas/LoadingImage"),
        goTamagoNormal=ref(TITLE + "/TamagoWaku/Eggs/TamagoNormal"),
        goTamagoGold=ref(TITLE + "/TamagoWaku/Eggs/TamagoGold"),
        goTamagoWaku=ref(TITLE + "/TamagoWaku"),
    )], children=[
        obj("title_bg_new", components=[component("SpriteRenderer", sortingOrder=0)]),
        obj("TamagoWaku", position=[0, -0.05, 0], components=[
            popup_animator("title_egg.json"),
            component("BoxCollider2D", size=[2.5, 3.1], offset=[0, -0.19]),
            component("SpriteButtonScript", m_OnClick=[title_call("ClickTamago"), SE]),
        ], children=[
            obj("Frame", position=[0, -0.19, 0], components=[
                component("SpriteRenderer", sprite=sprite("title/waku_0.png", ppu=200), sortingOrder=3)]),
            obj("Eggs", position=[0, -1.53, 0], children=[
                obj("TamagoNormal", components=[component("SpriteRenderer", sprite=sprite(
                    "title/egg_normal.png", ppu=200, pivot=[0.5, 0.07]), sortingOrder=2)]),
                obj("TamagoGold", active=False, components=[component("SpriteRenderer", sprite=sprite(
                    "title/egg_gold.png", ppu=200, pivot=[0.5, 0.07]), sortingOrder=2)]),
            ]),
        ], scale=[0.85, 0.85, 1]),
    ]),
    obj("TitleCanvas", components=[*canvas(0), component("SetCanvasBounds",
                                                m_TargetPanels=[ref("TitleCanvas/SafeArea")])], children=[
        obj("SafeArea", rect=FULL, components=[], children=[
            obj("TitleLogo", rect=R((0, 235), (480, 291)), components=[
                image("title/title_logo.png", raycast=False), by_language("title/title_logo.png")]),
            label_button("ButtonStart", (0, -215), (420, 140), "btn_yolk", "start", (380, 100),
                         [call(START, "title_btn_start1", "OnClickButtonStart"), SE], 12,
                         extra=[component("title_btn_start1")]),
            label_button("ButtonCollection", (0, -345), (360, 120), "btn_toast", "collection", (340, 90),
                         [call(START, "title_btn_start1", "OnClickButtonCollection"), SE], 10),
            icon_button("ButtonOptions", (250, 330), "btn_options", [title_call("OpenOptionCanvas"), SE],
                        extra=[component("SpriteButtonOptionScript", goOptionCanvas=ref("OptionCanvas"))]),
            icon_button("ButtonQuit", (-250, 330), "btn_quit", [title_call("OpenAppQuitCanvas"), SE]),
            obj("ButtonPrivacy", rect=R((0, 48), (320, 50), (0.5, 0)), components=[
                image("title/label_privacy.png"), by_language("title/label_privacy.png"),
                button([call("TitleCanvas/SafeArea/ButtonPrivacy", "title_btn_privacy", "OnClickButtonPrivacy"), SE],
                       pressed_color="#c8b8a0"),
                component("title_btn_privacy"),
                # Beside the table on landscape windows, where the room at the sides lets it grow.
                component("WideScreenPlace", minAspect=1.55, wideAnchoredPosition=[490, 40], wideScale=1.5),
            ]),
        ]),
    ]),
    obj("OptionCanvas", components=[*canvas(20), popup_animator("title_popup.json")], children=[
        obj("Root", rect=FULL, components=[], children=[
            veil(),
            panel((0, 10), (560, 640), "options_panel", [
                slider("SliderBGM", "SetBGMVolume"),
                slider("SliderSE", "SetSEVolume"),
                cream_button("ButtonClose", (0, -225), "close", "CloseOptionCanvas"),
            ]),
            text_button("ButtonExport", (-135, -395), "ExportSave"),
            text_button("ButtonImport", (135, -395), "ImportSave"),
            # Shown where the session keeps bug reports (a page): its report as one download.
            text_button("ButtonReport", (0, -490), "SendReport", active=False),
        ]),
        obj("TextVersion", rect=R((244, -290), (220, 36), pivot=(1, 0)), components=[
            component("Text", text="Ver 0.1.0", fontSize=22, color="#5a3a22", alignment="LowerRight")]),
    ], scale=[0.01, 0.01, 1]),
    obj("AppQuitCanvas", components=[*canvas(30), popup_animator("title_popup.json")], children=[
        obj("Root", rect=FULL, components=[], children=[
            veil(),
            panel((0, 0), (600, 780), "quit_panel", [
                cream_button("ButtonYes", (-140, -300), "yes", "CloseApp"),
                cream_button("ButtonNo", (140, -300), "no", "CloseAppQuitCanvas"),
            ]),
        ]),
    ]),
    obj("AppStartCanvas", components=[*canvas(40), component("CanvasGroup"), popup_animator("title_logo.json")],
        children=[
            obj("Backdrop", rect=FULL, components=[image(color="#fff6e0", raycast=True)], children=[]),
            obj("LogoMaker", rect=R((0, 40), (480, 300)),
                components=[image("title/logo_maker.png", raycast=False)]),
            obj("LoadingImage", rect=R((0, 90), (320, 90), (0.5, 0), pivot=(0.5, 0)),
                components=[image(raycast=False)]),
        ]),
]

scene_contract.write("game_title", {"frameRate": 60, "objects": objects}, trailing_newline=True)
