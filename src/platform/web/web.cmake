# SPDX-License-Identifier: MIT
# The browser build (scripts/web.sh runs it through emcmake): static libraries from the cache
# web.sh fills, found through pkg-config, which must then name their own dependencies too.
set(PKG_CONFIG_ARGN --static)
set(FROSTMERE_WEB_ARCHIVE "" CACHE FILEPATH "The desktop build's asset archive, for the page")

# No exception catching (emscripten's default): its calls through JavaScript cannot be unwound
# and rewound by ASYNCIFY, so a throw ends the page, where the desktop shows its error box.

# A browser has no fontconfig: the one lookup the text code makes answers with the page's font.
add_library(frostmere_web_fonts STATIC ${CMAKE_CURRENT_LIST_DIR}/web_fonts.cpp)
target_include_directories(frostmere_web_fonts PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
add_library(PkgConfig::FONTCONFIG ALIAS frostmere_web_fonts)
