# Generates the programs' icons in the win32 build: the generator is a host program, built with
# the host compiler (not the cross compiler) and run at build time.
#   VELKOR_APP_ICON     icon 128, the application icon
#   VELKOR_WINDOW_ICON  the window icon, the same file for both programs
#   velkor_icons        target that brings both files up to date
set(VELKOR_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VELKOR_APP_ICON ${VELKOR_ICON_DIR}/velkor-app.ico)
set(VELKOR_WINDOW_ICON ${VELKOR_ICON_DIR}/velkor-window.ico)

include_guard(GLOBAL)

find_program(VELKOR_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

set(icongen_dir ${CMAKE_CURRENT_LIST_DIR})
set(icongen_sources
    ${icongen_dir}/main.cpp ${icongen_dir}/Ico.cpp ${icongen_dir}/Motifs.cpp
    ${icongen_dir}/Palette.cpp ${icongen_dir}/Png.cpp ${icongen_dir}/Raster.cpp)
set(icongen_headers
    ${icongen_dir}/Bytes.h ${icongen_dir}/Ico.h ${icongen_dir}/Motifs.h ${icongen_dir}/Palette.h
    ${icongen_dir}/Png.h ${icongen_dir}/Raster.h)
set(icongen_exe ${CMAKE_BINARY_DIR}/tools/icongen/icongen)

add_custom_command(
    OUTPUT ${icongen_exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools/icongen
    COMMAND ${VELKOR_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -o ${icongen_exe} ${icongen_sources}
    DEPENDS ${icongen_sources} ${icongen_headers}
    COMMENT "Building the host icon generator"
    VERBATIM)

add_custom_command(
    OUTPUT ${VELKOR_APP_ICON} ${VELKOR_WINDOW_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKOR_ICON_DIR}
    COMMAND ${icongen_exe} ${VELKOR_APP_ICON} ${VELKOR_WINDOW_ICON}
    DEPENDS ${icongen_exe}
    COMMENT "Generating the application and window icons"
    VERBATIM)

add_custom_target(velkor_icons DEPENDS ${VELKOR_APP_ICON} ${VELKOR_WINDOW_ICON})
