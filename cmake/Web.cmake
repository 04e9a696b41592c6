# The browser build's libraries, as the targets the desktop build finds through pkg-config: the static
# libraries scripts/web-deps built with emcc into TAMAGO_WEB_LIBS, in link order.
set(TAMAGO_WEB_LIBS "${CMAKE_SOURCE_DIR}/build-web/libs/prefix" CACHE PATH "Libraries built by scripts/web-deps")
set(_w ${TAMAGO_WEB_LIBS})

function(tamago_web_target name)
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${name} SYSTEM INTERFACE ${_w}/include ${_w}/include/SDL2)
    foreach(lib IN LISTS ARGN)
        if(NOT EXISTS ${_w}/lib/lib${lib}.a)
            message(FATAL_ERROR "${_w}/lib/lib${lib}.a is missing: run scripts/web-deps first")
        endif()
        target_link_libraries(${name} INTERFACE ${_w}/lib/lib${lib}.a)
    endforeach()
endfunction()

tamago_web_target(PkgConfig::SDL2 SDL2_ttf SDL2_mixer SDL2 freetype vorbisfile vorbis ogg)
tamago_web_target(PkgConfig::PNG png16 z)
tamago_web_target(PkgConfig::FONTCONFIG)  # none in the browser: the faces ship with the site
tamago_web_target(tamago_mbedcrypto mbedcrypto)
tamago_web_target(pugixml::pugixml pugixml)
tamago_web_target(nlohmann_json::nlohmann_json)

# The program throws and catches C++ exceptions: wasm's own, whose runtime (libc++, libc++abi and
# libunwind built for them, the "-except" libraries) is in emscripten's cache, rather than the
# JavaScript-emulated ones, whose every call from a function with a cleanup goes out to JavaScript and
# back. The page's frame loop leaves main by an unwind that runs the cleanups it passes: what the frames
# use is held on the heap (app/main.cpp's Session).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# This emscripten's runtime keeps the coroutine templates under <experimental/coroutine>.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
