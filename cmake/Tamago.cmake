# Helpers shared by every folder: one static library per folder, one test program per test folder.

# float-cast-overflow is not part of "undefined": a float converted to an integer it does not fit is
# checked too.
if(TAMAGO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

function(tamago_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tamago_library(<target> [FLAT] [DEPS <targets...>] [SOURCES <extra files...>])
# Builds every .cpp under the current folder into a static library; with FLAT only the folder's own
# files, for a folder whose subfolders are targets of their own.
function(tamago_library target)
    cmake_parse_arguments(A "FLAT" "" "DEPS;SOURCES" ${ARGN})
    if(A_FLAT)
        file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    add_library(${target} STATIC ${srcs} ${A_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    tamago_warnings(${target})
endfunction()

# tamago_test(<target> [DEPS <targets...>])
# One GoogleTest program from every .cpp under the current folder, plus tests/TestEnvironment.cpp
# (no display, no sound card, TAMAGO_RESOURCES at the built resources).
function(tamago_test target)
    cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(${target} ${srcs} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
        TAMAGO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TAMAGO_BINARY_DIR="${CMAKE_BINARY_DIR}"
        TAMAGO_RESOURCES_DIR="${TAMAGO_RESOURCES_DIR}")
    tamago_warnings(${target})
    if(TARGET tamago_resources)
        add_dependencies(${target} tamago_resources)
    endif()
    gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
