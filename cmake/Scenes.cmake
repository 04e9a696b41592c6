# The generated scenes: at configure time tools/scenes/<scene>.py writes the scene file into
# build/generated/scenes/ (the resources copy it) and its header of object paths and animator
# parameters (tools/scenes/scene_contract.py) beside the code that reads it. Editing a generator, or
# a prefab or controller it reads, configures again.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(TAMAGO_SCENES_DIR ${TAMAGO_GENERATED_DIR}/scenes)
set(_scene_tools ${PROJECT_SOURCE_DIR}/tools/scenes)
file(GLOB _scene_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/prefabs/*.json
     ${PROJECT_SOURCE_DIR}/assets/anim/*.json ${PROJECT_SOURCE_DIR}/assets/anim/*/*.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_scene_tools}/scene_contract.py ${_scene_inputs})
# <scene> <header beside its reader>
set(_scenes
    game_main game/round/GameMainScene.h
    game_title game/title/GameTitleScene.h)
while(_scenes)
    list(POP_FRONT _scenes _scene _header)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_scene_tools}/${_scene}.py)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${_scene_tools}/${_scene}.py ${TAMAGO_SCENES_DIR}/${_scene}.json
                            ${TAMAGO_GENERATED_DIR}/${_header}
                    RESULT_VARIABLE _scene_result ERROR_VARIABLE _scene_error)
    if(NOT _scene_result EQUAL 0)
        message(FATAL_ERROR "tools/scenes/${_scene}.py: ${_scene_error}")
    endif()
endwhile()
