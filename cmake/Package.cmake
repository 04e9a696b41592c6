# `make package`: a .deb with the program, its resources, a desktop entry and an icon.
install(TARGETS tamago RUNTIME DESTINATION bin)
install(DIRECTORY ${TAMAGO_RESOURCES_DIR}/ DESTINATION share/tamago/resources)
# The two faces cut down to the game's characters (scripts/font-subsets), in the resources' font folder,
# where the program looks first: the package needs no CJK font package. Outlines, hints and layout
# tables are kept, so the text draws as with the system's faces.
set(TAMAGO_PACKAGE_FONTS ${CMAKE_BINARY_DIR}/package-fonts)
add_custom_target(tamago_package_fonts
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/font-subsets ${TAMAGO_RESOURCES_DIR} ${TAMAGO_PACKAGE_FONTS}
    COMMENT "Cutting the package's fonts down to the game's characters" VERBATIM)
if(TARGET tamago_resources)
    add_dependencies(tamago_package_fonts tamago_resources)
endif()
install(DIRECTORY ${TAMAGO_PACKAGE_FONTS}/ DESTINATION share/tamago/resources/fonts)
install(FILES ${PROJECT_SOURCE_DIR}/assets/linux/tamago.desktop DESTINATION share/applications)
install(FILES ${TAMAGO_RESOURCES_DIR}/icon/tamago.png DESTINATION share/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamago)
set(CPACK_PACKAGE_VENDOR "Tamago developers")
set(CPACK_PACKAGE_CONTACT "Tamago developers <tamago@example.org>")
# The dish count from the dish table: its rows that are neither comments nor the flag base.
file(READ ${TAMAGO_DISH_TABLE} _dish_table)
string(REGEX MATCHALL "\n[0-9]+\t" _dish_rows "\n${_dish_table}")
list(LENGTH _dish_rows _dish_count)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Guard the egg with the frying pan and collect ${_dish_count} egg dishes")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links (ldd build-package/tamago, direct ones); the tunes are decoded by
# libvorbisfile itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0, libpng16-16, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0, libvorbisfile3, libfontconfig1, libmbedcrypto7")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# xz packs the program and the sounds about a fifth tighter than the default gzip.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
