# SPDX-License-Identifier: MIT
# Run by CPack on the staged files before it builds the .deb: Debian keeps games in /usr/games.
# The data stays in /usr/share/frostmere, which is where the program looks from either folder.
set(staged "${CPACK_TEMPORARY_DIRECTORY}/usr")
if(EXISTS "${staged}/bin/frostmere")
  file(MAKE_DIRECTORY "${staged}/games")
  file(RENAME "${staged}/bin/frostmere" "${staged}/games/frostmere")
  file(GLOB left "${staged}/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
  endif()
endif()
