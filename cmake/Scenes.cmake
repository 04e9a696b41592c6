# The generated scenes (tools/scenes/<scene>.py, see tools/scenes/scene_contract.py). At configure time
# each generator writes its header of object paths and animator parameters beside the code that reads
# it, so the game's code compiles with it; in the build, once scene_schema has written the registry's
# schema (app/CMakeLists.txt), it writes the scene file into build/generated/scenes/ (the resources copy
# it), every component it builds checked against that schema. Editing a generator, or a prefab or
# controller it reads, configures again.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(TAMAGO_SCENES_DIR ${TAMAGO_GENERATED_DIR}/scenes)
set(TAMAGO_SCENE_TOOLS ${PROJECT_SOURCE_DIR}/tools/scenes)
file(GLOB TAMAGO_SCENE_INPUTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/prefabs/*.json
     ${PROJECT_SOURCE_DIR}/assets/anim/*.json ${PROJECT_SOURCE_DIR}/assets/anim/*/*.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAMAGO_SCENE_TOOLS}/scene_contract.py
             ${TAMAGO_SCENE_TOOLS}/schema.py ${TAMAGO_SCENE_INPUTS})
# <scene> <header beside its reader>
set(_scenes
    game_main game/round/GameMainScene.h
    game_title game/title/GameTitleScene.h)
set(TAMAGO_SCENES)
while(_scenes)
    list(POP_FRONT _scenes _scene _header)
    list(APPEND TAMAGO_SCENES ${_scene})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAMAGO_SCENE_TOOLS}/${_scene}.py)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${TAMAGO_SCENE_TOOLS}/${_scene}.py
                            --header ${TAMAGO_GENERATED_DIR}/${_header}
                    RESULT_VARIABLE _scene_result ERROR_VARIABLE _scene_error)
    if(NOT _scene_result EQUAL 0)
        message(FATAL_ERROR "tools/scenes/${_scene}.py: ${_scene_error}")
    endif()
endwhile()
