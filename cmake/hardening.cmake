# SPDX-License-Identifier: MIT
# Debian's hardening for every native program: the flags dpkg-buildflags gives a package built
# with hardening=+all, or the same set when dpkg is not there. The build type keeps its own -O
# and -g; the reproducible-build flags are a packager's choice, not ours.
find_program(FROSTMERE_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(FROSTMERE_DPKG_BUILDFLAGS)
set(harden_cpp -D_FORTIFY_SOURCE=2)
set(harden_cxx -fstack-protector-strong -Wformat -Werror=format-security)
set(harden_ld -Wl,-z,relro -Wl,-z,now)
if(FROSTMERE_DPKG_BUILDFLAGS)
  foreach(kind cpp cxx ld)
    string(TOUPPER "${kind}flags" variable)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
              ${FROSTMERE_DPKG_BUILDFLAGS} --get ${variable}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(status EQUAL 0)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O[0-9a-z]*|g)$")
      set(harden_${kind} ${flags})
    endif()
  endforeach()
endif()

# Newer dpkg adds these two; ours may not, so they are asked of the compiler itself.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "FROSTMERE_HAS${flag}" has)
  check_cxx_compiler_flag(${flag} ${has})
  if(${has} AND NOT flag IN_LIST harden_cxx)
    list(APPEND harden_cxx ${flag})
  endif()
endforeach()

string(JOIN " " shown ${harden_cpp} ${harden_cxx} ${harden_ld})
message(STATUS "Hardened: ${shown}, PIE")
# Fortify needs the optimiser; a debug build would only warn about it, and -Werror stops there.
list(TRANSFORM harden_cpp REPLACE "^(-D_FORTIFY_SOURCE.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
add_compile_options(${harden_cpp} ${harden_cxx})
add_link_options(${harden_ld})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
