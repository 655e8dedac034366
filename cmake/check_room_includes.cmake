cmake_minimum_required(VERSION 3.25)

# Keeps the rooms' dependencies pointing one way. Each room's build runs this
# on the room's folder; an include of a room that the room may not use fails
# that build, with the file and the include named.
#
#   cmake -DSOURCE_DIR=<src> -DROOM=<room> -P check_room_includes.cmake
#
# Every include of ours is written from src/ ("catalogue/Manifest.h"), so the
# folder it starts with names its room. Include folders cannot keep the
# direction (all rooms share src/, and app/shared/ sits inside app/), and a
# static library takes a wrong-way symbol at the final link without a word:
# hence this check.

# What each room may include: the table that src/CMakeLists.txt's links and the
# design's drawing follow.
#
#   app          -> app, app/shared, blender_link, catalogue   (the window on top)
#   blender_link -> app/shared, blender_link
#   catalogue    -> app/shared, catalogue
#   app/shared   -> app/shared                                  (the room every room uses)
set(may_include_app app app/shared blender_link catalogue)
set(may_include_blender_link app/shared blender_link)
set(may_include_catalogue app/shared catalogue)
set(may_include_app_shared app/shared)

# The room an include path of ours belongs to; empty for an include that is not
# ours (a generated file, say).
function(room_of include_path result)
    if(include_path MATCHES "^app/shared/")
        set(${result} app/shared PARENT_SCOPE)
    elseif(include_path MATCHES "^(app|blender_link|catalogue)/")
        set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

if(NOT DEFINED SOURCE_DIR OR NOT DEFINED ROOM)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src> -DROOM=<room> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
string(REPLACE "/" "_" room_key "${ROOM}")
if(NOT DEFINED may_include_${room_key})
    message(FATAL_ERROR "${ROOM} is not a room of this program")
endif()
set(allowed ${may_include_${room_key}})

# Every file of the room, those of other systems too; a room inside this one
# (app/shared inside app) is checked as its own.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${ROOM}/*.h" "${SOURCE_DIR}/${ROOM}/*.cpp" "${SOURCE_DIR}/${ROOM}/*.mm")
set(wrong_way "")
foreach(file IN LISTS files)
    room_of("${file}" own_room)
    if(NOT own_room STREQUAL ROOM)
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
        room_of("${included}" included_room)
        if(included_room AND NOT included_room IN_LIST allowed)
            string(APPEND wrong_way "  ${file} includes \"${included}\" (${included_room})\n")
        endif()
    endforeach()
endforeach()

if(wrong_way)
    string(REPLACE ";" ", " allowed_text "${allowed}")
    message(FATAL_ERROR
        "${ROOM} may include only ${allowed_text}; these include against the direction:\n"
        "${wrong_way}")
endif()
