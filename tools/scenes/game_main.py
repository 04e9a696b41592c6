# The round's scene, every object at the paths the round controller looks for. The build runs it
# (cmake/Scenes.cmake) and writes the scene file and its header of paths and animator parameters
# (game/round/GameMainScene.h) into the build tree; see scene_contract.py.
import scene_contract
from schema import component
def sp(path, pivot=None, **kw):
    d = {"sprite": path}
    if pivot: d["pivot"] = pivot
    d.update(kw)
    return d
def sr(path, order, pivot=None, color=None, **kw):
    if color: kw = {"color": color, **kw}
    return component("SpriteRenderer", sprite=sp(path, pivot), sortingOrder=order, **kw)
def anim(ctl, speed=None):
    extra = {} if speed is None else {"speed": speed}
    return component("Animator", controller={"controller": "anim/round/" + ctl + ".json"}, **extra)
def obj(name, pos=None, comps=None, children=None, active=None, scale=None, rect=None, rotation=None):
    o = {"name": name}
    if active is not None: o["active"] = active
    if pos is not None: o["position"] = pos
    if scale is not None: o["scale"] = scale
    if rotation is not None: o["rotation"] = rotation
    if rect is not None: o["rect"] = rect
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o
def R(anchored=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(anchored),
            "sizeDelta": list(size), "pivot": list(pivot)}
# Every canvas keeps its whole reference area on screen, by width or by height, whichever limits.
FIT = component("CanvasFitScript")
FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0], "pivot": [0.5, 0.5]}
def img(path, color=None, raycast=False, **kw):
    extra = {"color": color} if color else {}
    return component("Image", sprite=sp(path), raycastTarget=raycast, **extra)
def call(target, kind, op, arg=None):
    d = {"target": target, "kind": kind, "call": op}
    if arg is not None: d["arg"] = arg
    return d
def button(base, calls, lang=True):
    comps = [img(base + ".png", raycast=True),
             component("Button", onClick=calls, pressedSprite=sp(base + "_pressed.png"))]
    if lang: comps.append(component("RoundLangImage", baseName=base, pressed=True))
    return comps

# --- world -----------------------------------------------------------------------------------
W = lambda px, py: [round((px - 320) / 100, 4), round((568 - py) / 100, 4), 0]
body_at = W(320, 700)
def rel(px, py, base):  # world point relative to an object's world position
    w = W(px, py)
    return [round(w[0] - base[0], 4), round(w[1] - base[1], 4), 0]

egg_at = W(320, 900)
fun = lambda ch: [sp(f"art/round/egg_{ch}_fun_{i}.png", [0.5, 0]) for i in range(4)]
normal = lambda ch: [sp(f"art/round/egg_{ch}_normal_{i}.png", [0.5, 0]) for i in range(6)]
middle = lambda ch: [sp(f"art/round/egg_{ch}_middle_{i}.png", [0.5, 0]) for i in range(3)]

okan = obj("Okan", body_at, [sr("art/round/okan_body.png", 3, [0.5, 0]), anim("okan"), component("OkanHontaiScript")], [
    obj("OkanKao", rel(320, 280, body_at), [sr("art/round/okan_face_calm.png", 4)]),
    obj("OkanKao2", rel(320, 280, body_at), [sr("art/round/okan_face_cross.png", 4)], active=False),
    obj("OkanKao3", rel(320, 280, body_at), [sr("art/round/okan_face_furious.png", 4)], active=False),
    obj("OkanUdeAnimeONOFF", rel(430, 440, body_at), None, [
        obj("OkanUdeAnime", [0, 0, 0], [sr("art/round/okan_arm.png", 13, [0.5, 0.88]), anim("okan_ude"),
                                         component("OkanUdeScript", goFryPan={"object": "GameMain/FryPan"})])]),
    obj("SuperOkan", [0, 0, 0], None, [
        obj("AuraGlow", rel(320, 400, body_at), [sr("art/round/aura_glow.png", 1, color=[1, 0, 0, 0.7])], active=False),
        obj("AuraFlame", [0, 0, 0], [sr("art/round/aura_flame.png", 2, [0.5, 0], color=[1, 0, 0, 0.9])], active=False),
        obj("AuraSpark", [-1.9, 2.0, 0], [sr("art/round/aura_spark.png", 2, color=[1, 0, 0, 1])], active=False),
        obj("MusukoSakebi", [-2.05, -1.6, 0], [sr("art/round/musuko.png", 5, [0.5, 0]), anim("musuko")], [
            obj("Shout", [0.55, 1.75, 0], [sr("art/round/musuko_shout.png", 5, [0, 0.5])], active=False)]),
    ]),
    obj("LastEffect", [0, 0, 0], None, [
        obj("LastCharge", [2.42, 4.89, 0], [sr("art/round/last_charge.png", 14, color=[1, 0, 0, 0.9])], active=False),
        obj("LastLines", rel(320, 780, body_at), [sr("art/round/last_lines.png", 7, color=[1, 0, 0, 0.55])], active=False),
        obj("LastBurst", rel(320, 640, body_at), [sr("art/round/last_burst.png", 14, color=[1, 0, 0, 1])], active=False),
        obj("LastFlash", rel(320, 300, body_at), [sr("art/round/last_flash.png", 15, color=[1, 0, 0, 0.85])], active=False),
        obj("LastTrail", rel(430, 440, body_at), [sr("art/round/last_trail.png", 12, color=[1, 0, 0, 0.8])], active=False),
    ]),
])

pan_at = W(320, 980)
fry = obj("FryPan", pan_at, [component("FrypanScript")], [
    obj("ButtonFrypanPush", [0, 0, 0], [sr("art/round/frypan.png", 11, [0.333, 0.5]), anim("frypan_push")])])

tamago_all = obj("TamagoAll", [0, egg_at[1], 0], [anim("tamago_all")], [
    obj("Tamago", [0, 0, 0], [anim("tamago"), component("TamagoScript"),
                              component("AudioSource", clip={"clip": "audio/guard.wav"}, playOnAwake=False,
                               outputGroup="SE")], [
        obj("TamagoBig", [0, 0, 0], [sr("art/round/egg_white_fun_0.png", 8, [0.5, 0]),
                                     component("TamagoBigScript", tamagoSpriteManager=[
                                         {"tamagoFunSprite": fun("white")}, {"tamagoFunSprite": fun("brown")}])]),
        obj("TamagoNormal", [0, 0, 0], [sr("art/round/egg_white_normal_0.png", 9, [0.5, 0]),
                                        component("TamagoNormalScript", tamagoSpriteManager=[
                                            {"tamagoNormalSprite": normal("white")}, {"tamagoNormalSprite": normal("brown")}])]),
        obj("TamagoMiddle", [0, 0, 0], [sr("art/round/egg_white_middle_0.png", 9, [0.5, 0]),
                                        component("TamagoMiddleScript", tamagoMiddleSprite=middle("white") + middle("brown"))],
            active=False),
        obj("EffectTamagoGuard", [0, 2.6, 0], [sr("art/round/guard_effect.png", 14), anim("guard_effect")], active=False),
    ]),
    obj("Kara", [0, 0, 0], [sr("art/round/kara_0.png", 10, [0.5, 0]), anim("kara")]),
])

# On a window wider than the kitchen the wall and the table go on at both sides (half-size pictures
# shown at twice their size, 8.64 units wide each, overlapping the middle by a pixel).
table = obj("Table", W(320, 610), [sr("art/round/kitchen_table.png", 6, [0.5, 1])], [
    obj(f"Table{side}", [dx, 0, 0], [sr("art/round/kitchen_table_wood.png", 6, [0.5, 1])], scale=[2, 2, 1])
    for side, dx in (("Left", -8.63), ("Right", 8.63))])

aura = [{"component": f"GameMain/Okan/SuperOkan/{n}", "kind": "SpriteRenderer"} for n in ["AuraFlame", "AuraGlow", "AuraSpark"]]
last = [{"component": f"GameMain/Okan/LastEffect/{n}", "kind": "SpriteRenderer"} for n in
        ["LastCharge", "LastLines", "LastBurst", "LastFlash", "LastTrail"]]

game_main = obj("GameMain", [0, 0, 0], [component(
    "GameMainController",
    rewardVideoScript={"component": "RewardCanvas", "kind": "RewardVideoScript"},
    auraImage=aura, lastEffect=last,
    goOkanKao={"object": "GameMain/Okan/OkanKao"},
    goOkanKao2={"object": "GameMain/Okan/OkanKao2"},
    goOkanKao3={"object": "GameMain/Okan/OkanKao3"},
    goGaomeStartImage={"object": "GameStartCanvas/GaomeStartImage"},
    goGameStartCanvas={"object": "GameStartCanvas"},
)], [table, okan, tamago_all, fry])

objects = [
    {"prefab": "ManagerObject"},
    obj("Main Camera", [0, 0, -10], [component("Camera", orthographicSize=5.68, backgroundColor="#fbe3c4"),
                                      component("CameraShake")]),
    obj("Kitchen", [0, 0, 0], [sr("art/round/kitchen_bg.png", 0)], [
        obj(f"Wall{side}", [dx, 0, 0], [sr("art/round/kitchen_wall.png", 0)], scale=[2, 2, 1])
        for side, dx in (("Left", -8.63), ("Right", 8.63))]),
    game_main,
    obj("ParticleKiraKira", W(320, 760), [
        component("ParticleSystem", playOnAwake=False, loop=False, duration=0.6, burst=26, rate=0,
         lifetime=1.0, lifetimeSpread=0.3, speed=1.8, speedSpread=0.8, direction=90, spread=360,
         radius=0.6, gravity=[0, -0.6], startSize=0.5, endSize=0.1,
         startColor=[1, 1, 0.85, 1], endColor=[1, 0.95, 0.6, 0], sprite=sp("art/round/sparkle.png"),
         additive=True, sortingOrder=16),
        component("AudioSource", clip={"clip": "audio/sparkle.wav"}, playOnAwake=False, outputGroup="SE")]),
    obj("RewardFeather", W(320, 300), [
        component("ParticleSystem", playOnAwake=False, loop=True, duration=2, rate=3, lifetime=3,
         speed=0.4, direction=270, spread=60, radius=2.5, startSize=0.5, endSize=0.45,
         sprite=sp("art/continue/feather.png"), sortingOrder=20)], active=False),
    # --- the round's HUD: score in the top band, the pause button
    # The panel follows the screen's safe area, so the top band stays clear of a notch.
    # Above the pause canvas (5), under the continue window (10).
    obj("Canvas", None, [component("Canvas", sortOrder=6, referenceResolution=[640, 1136], matchWidthOrHeight=0),
        FIT,
                         component("GraphicRaycaster"),
                         component("SetCanvasBounds", m_TargetPanels=[{"object": "Canvas/Panel"}])], [
        obj("Panel", rect=FULL, children=[
            # On a landscape screen the world stands taller than the HUD (the camera keeps 960 rows of it
            # where the canvas keeps 1136), so the mother's head reaches the top band: there the score
            # goes to the left, clear of her and of the window, mirrored by the pause button on the right.
            obj("ScorePlate", rect=R((0, -76), (260, 96), (0.5, 1)), comps=[img("art/round/score_plate.png"),
                component("WideScreenPlace", minAspect=1.0, wideAnchoredPosition=[-430, -76])]),
            obj("ScoreText", rect=R((30, -76), (200, 80), (0.5, 1)),
                comps=[component("Text", text="0", fontSize=48, color="#5a3a22", alignment="MiddleCenter",
                        outline=True, outlineColor="#fff6e0", outlineDistance=2),
                       component("WideScreenPlace", minAspect=1.0, wideAnchoredPosition=[-400, -76])]),
            # At the play field's right edge, never in a wide window's far corner.
            obj("ButtonStop", rect=R((252, -76), (104, 104), (0.5, 1)), comps=[
                img("art/round/pause_button.png", raycast=True),
                component("Button", pressedSprite=sp("art/round/pause_button_pressed.png"),
                 onClick=[call("Canvas/Panel/ButtonStop", "ButtonStop", "OnClick")]),
                component("ButtonStop", goCanvasStop={"object": "CanvasStop"})]),
        ])]),
    # --- the pause canvas
    obj("CanvasStop", None, [component("Canvas", sortOrder=5, referenceResolution=[640, 1136], matchWidthOrHeight=0),
        FIT,
                             component("GraphicRaycaster")], [
        obj("Dim", rect=FULL, comps=[component("Image", color=[0.1, 0.06, 0.03, 0.55], raycastTarget=True)]),
        # The rectangle ad is centred while paused: at most 568 × 474 units (300 × 250 at the ad's
        # density of 1 on a small landscape window), 444 units tall on most screens. The heading and the
        # resume button sit between it and the top band (the score and the pause button stay uncovered
        # and on top, so the pause button pressed again resumes), retry and back-to-title below it;
        # every button clear of the ad by more than 24 px on every shape (45 units at the smallest scale).
        # On a wide window the two stand larger beside the ad, on its left.
        obj("PausePanel", rect=R((0, 410), (198, 52)), comps=[img("art/round/pause_panel.png"),
                                                             component("RoundLangImage", baseName="art/round/pause_panel"),
            component("WideScreenPlace", minAspect=1.4, wideAnchoredPosition=[-560, 70], wideScale=1.5)]),
        obj("Resume", rect=R((0, 335), (357, 100)), comps=button("art/round/pause_resume",
            [call("Canvas/Panel/ButtonStop", "ButtonStop", "OnClickRestart")]) + [
            component("WideScreenPlace", minAspect=1.4, wideAnchoredPosition=[-560, -40], wideScale=1.12)]),
        obj("Retry", rect=R((0, -350), (400, 112)), comps=button("art/round/pause_retry",
            [call("GameMain", "GameMainController", "RetryGameScreen")])),
        obj("Title", rect=R((0, -480), (400, 112)), comps=button("art/round/pause_title",
            [call("GameMain", "GameMainController", "ReturnTitleScreen")])),
    ], active=False),
    # --- the start canvas: the manual picture and "tap to start"
    obj("GameStartCanvas", None, [component("Canvas", sortOrder=3, referenceResolution=[640, 1136], matchWidthOrHeight=0),
        FIT,
                                  component("CanvasGroup"), anim("start_canvas")], [
        obj("Dim", rect=FULL, comps=[component("Image", color=[1, 0.965, 0.878, 0.55])]),
        # On a wide window the card grows into the room at the sides, the banner beside it.
        obj("GaomeStartImage", rect=R((0, 68), (560, 720)), comps=[img("GameManualImage.png"),
            component("WideScreenPlace", minAspect=1.4, wideAnchoredPosition=[-230, -30], wideScale=1.3)]),
        obj("StartTap", rect=R((0, -392), (520, 120)), comps=[img("art/round/start_tap.png"),
                                                              component("RoundLangImage", baseName="art/round/start_tap"),
            component("WideScreenPlace", minAspect=1.4, wideAnchoredPosition=[470, -30])]),
    ]),
    # --- the continue-by-video window
    obj("RewardCanvas", None, [
        component("Canvas", sortOrder=10, referenceResolution=[640, 1136], matchWidthOrHeight=0),
        FIT,
        component("CanvasGroup"), component("GraphicRaycaster", enabled=False),
        component("RewardVideoScript", feather={"component": "RewardFeather", "kind": "ParticleSystem"},
         tamago={"object": "RewardCanvas/FallRoot/FallTamago"}, white={"object": "RewardCanvas/White"},
         black={"object": "RewardCanvas/Black"}, god={"object": "RewardCanvas/God"},
         window={"object": "RewardCanvas/Window"}, godMaxPosition=[0, 296])], [
        obj("White", rect=FULL, comps=[img("art/continue/white.png", color=[1, 1, 1, 0.55], raycast=True)]),
        obj("FallRoot", rect=R((0, -332), (10, 10)), children=[
            obj("FallEffect", rect=R((0, 0), (10, 10)), comps=[anim("fall_effect")], children=[
                obj("Effect", rect=R((0, 0), (320, 320)), comps=[img("art/continue/fall_effect.png", color=[1, 1, 1, 0])])]),
            obj("FallTamago", rect=R((0, 0), (160, 200), pivot=(0.5, 0)), comps=[
                img("art/continue/fall_egg.png"), anim("fall_tamago"),
                component("FallTamagoScript", speed=3, gravity=24,
                 effectParent={"object": "RewardCanvas/FallRoot/FallEffect"},
                 effect={"component": "RewardCanvas/FallRoot/FallEffect", "kind": "Animator"})]),
        ]),
        # The god rests between the top band and the window, a little behind the window's top edge:
        # his halo stays clear of the score on every shape.
        obj("God", rect=R((0, 800), (300, 320)), scale=[0.85, 0.85, 1], comps=[anim("god")], children=[
            obj("WingL", rect=R((-70, -20), (120, 120), pivot=(0.9, 0.3)), comps=[img("art/continue/god_wing.png")]),
            obj("WingR", rect=R((70, -20), (120, 120), pivot=(0.1, 0.3)), comps=[img("art/continue/god_wing.png"),
                                                                               component("RoundMirrorImage")]),
            obj("Body", rect=FULL, comps=[img("art/continue/god.png")]),
        ]),
        obj("Window", rect=R((0, -40), (560, 480)), comps=[
            img("art/continue/window.png", raycast=True),
            component("WideScreenPlace", minAspect=1.4, wideAnchoredPosition=[0, -40], wideScale=1.15)], children=[
            obj("Question", rect=R((0, 70), (480, 260)), comps=[
                component("Text", text="", fontSize=28, color="#5a3a22", alignment="MiddleCenter", wrap=False),
                component("RewardLangChangeScript")]),
            obj("Accept", rect=R((-130, -160), (240, 108)), comps=button("art/continue/accept", [
                call("RewardCanvas", "RewardVideoScript", "PlayButtonSE"), call("RewardCanvas", "RewardVideoScript", "AdsPlay")])),
            obj("Decline", rect=R((130, -160), (240, 108)), comps=button("art/continue/decline", [
                call("RewardCanvas", "RewardVideoScript", "PlayButtonSE"), call("GameMain", "GameMainController", "No")])),
        ], active=False),
        obj("Black", rect=FULL, comps=[img("art/continue/black.png", color=[0, 0, 0, 0])]),
    ]),
]
scene_contract.write("game_main", {"frameRate": 60, "objects": objects}, trailing_newline=False)
