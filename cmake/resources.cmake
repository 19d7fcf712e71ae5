# A program's resources as one object file: the program links it directly (a static library would
# drop it, since nothing references it) and gets resource.h through the exported include directory.
include(${PROJECT_SOURCE_DIR}/tools/icongen/icongen.cmake)

function(velkor_resources target rc_file)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    add_library(${target} OBJECT ${rc_file})
    # windres looks for ICON and RT_MANIFEST files in the include directories.
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${VELKOR_ICON_DIR})
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    add_dependencies(${target} velkor_icons)
    set(depends ${CMAKE_CURRENT_SOURCE_DIR}/resource.h ${PROJECT_SOURCE_DIR}/shell/ShellIds.h
                ${ARG_DEPENDS})
    set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
