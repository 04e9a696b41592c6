# Fails when a file of the engine includes a header of a target that depends on it, so the engine's
# areas stay one-way, and when the library or the game includes a layer above it:
# cmake -DROOT=<source dir> -P cmake/CheckEngineLayers.cmake
#
# Each folder below lists the engine folders its files may include besides its own; the core
# (platform/engine itself) includes no area, and no engine file includes code of a later layer.
cmake_minimum_required(VERSION 3.25)

set(allowed_core "")
set(allowed_world "")
set(allowed_fx "world")
set(allowed_ui "")
set(allowed_gui "ui")
set(allowed_audio "")
set(allowed_anim "")
set(areas world fx ui gui audio anim)

if(NOT ROOT)
    message(FATAL_ERROR "pass -DROOT=<source dir>")
endif()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/platform/engine/*.h ${ROOT}/platform/engine/*.cpp)
foreach(file IN LISTS files)
    if(file MATCHES "^platform/engine/([a-z]+)/")
        set(area ${CMAKE_MATCH_1})
        if(NOT area IN_LIST areas)
            list(APPEND faults "${file}: folder ${area} is no known engine area (add it to this check)")
            continue()
        endif()
    else()
        set(area core)
    endif()
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        if(header MATCHES "^platform/engine/([a-z]+)/")
            set(to ${CMAKE_MATCH_1})
            if(NOT to STREQUAL area AND NOT to IN_LIST allowed_${area})
                list(APPEND faults "${file}: ${area} includes ${header} of the ${to} area")
            endif()
        elseif(NOT header MATCHES "^platform/engine/[^/]+$")
            if(header MATCHES "^(app|game|lib|samples|tools|platform)/")
                list(APPEND faults "${file}: the engine includes ${header} of a later layer")
            endif()
        endif()
    endforeach()
endforeach()

# The layers above the engine: the library never includes the game, the program or a sample; the game
# never includes the program; no SDL header outside the desktop backend (its tests and benchmarks).
file(GLOB_RECURSE upper RELATIVE ${ROOT} ${ROOT}/lib/*.h ${ROOT}/lib/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp
     ${ROOT}/platform/engine/*.h ${ROOT}/platform/engine/*.cpp)
foreach(file IN LISTS upper)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        if(line MATCHES "<SDL")
            list(APPEND faults "${file}: an SDL header outside platform/sdl")
        elseif(file MATCHES "^lib/" AND line MATCHES "\"(app|game|samples)/")
            list(APPEND faults "${file}: the library includes a later layer: ${line}")
        elseif(file MATCHES "^game/" AND line MATCHES "\"(app|samples)/")
            list(APPEND faults "${file}: the game includes a later layer: ${line}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "engine layering broken:\n  ${text}")
endif()
message(STATUS "layers one-way: engine areas, library, game")
