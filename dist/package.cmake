# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build folder, or the target `package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frostmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Frostmere developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hunt animals you never see by their footprints in the snow")
set(CPACK_PACKAGE_DESCRIPTION
    "Walk a snowfield seen from above and hunt animals that are never drawn:
they show themselves only by their footprints, which fade over ten seconds,
and by the sound of their steps. Rabbits, mice and deer hide and bolt,
chickens wander, snakes and wolves follow your own trail, and bare soil
breaks every trail. A game lasts two minutes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FROSTMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries from what the program links (dpkg-shlibdeps); the font is found at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Debian's games layout for the program (/usr/games), whatever CMAKE_INSTALL_BINDIR is.
if(CMAKE_INSTALL_BINDIR STREQUAL "bin")
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian_games_layout.cmake)
endif()
include(CPack)
