# The egg dishes' table is their one home: at configure time tools/dishes/egg_dishes.py makes from it
# the dish count and flag base header, the catalogue's rows, the picture manifest's dish lines and the
# contact sheet's list, all under build/generated/. Editing the table or the tool configures again.
# TAMAGO_DISH_TABLE points a build at another table (a check build with a dish appended).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(TAMAGO_DISH_TABLE ${PROJECT_SOURCE_DIR}/game/dishes/EggDishes.tsv CACHE FILEPATH "The egg dishes' table")
set(TAMAGO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(_dish_tool ${PROJECT_SOURCE_DIR}/tools/dishes/egg_dishes.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAMAGO_DISH_TABLE} ${_dish_tool})
execute_process(COMMAND ${Python3_EXECUTABLE} ${_dish_tool} ${TAMAGO_DISH_TABLE} ${TAMAGO_GENERATED_DIR}
                RESULT_VARIABLE _dish_result ERROR_VARIABLE _dish_error)
if(NOT _dish_result EQUAL 0)
    message(FATAL_ERROR "the egg dishes' table: ${_dish_error}")
endif()
set(TAMAGO_DISH_MANIFEST ${TAMAGO_GENERATED_DIR}/dish_manifest.txt)
set(TAMAGO_DISH_SHEET_LIST ${TAMAGO_GENERATED_DIR}/dishes.tsv)
set(TAMAGO_DISH_TABLE_SOURCE ${TAMAGO_GENERATED_DIR}/game/dishes/EggDishTable.cpp)
