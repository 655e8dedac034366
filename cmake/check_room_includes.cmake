cmake_minimum_required(VERSION 3.25)

# Keeps the rooms' dependencies pointing one way. Each room's build runs this
# on the room's files; an include of a room that the room may not use fails
# that build, with the file and the include named.
#
#   cmake -DSOURCE_DIR=<src> -DROOM=<room> [-DFILES=<file>|<file>...] -P check_room_includes.cmake
#
# FILES, when given, are checked in the room's place against the room's row:
# the sources of one of the room's tests.
#
# Every include of ours is written from src/ in quotes ("catalogue/Manifest.h"),
# so the folder it starts with names its room. Include folders cannot keep the
# direction (all rooms share src/, and app/shared/ sits inside app/), and a
# static library takes a wrong-way symbol at the final link without a word:
# hence this check. An include is judged by the file it finds, however it is
# spelled: in angle brackets, or relative to the including file
# ("../catalogue/ContentUrls.h"); and any spelling of ours but the one from
# src/ in quotes is refused too, so that a room's includes read alike.

# What each room may include: the table that src/CMakeLists.txt's links and the
# design's drawing follow.
#
#   app            -> app, app/shared, blender_link, catalogue, catalogue_data
#   blender_link   -> app/shared, blender_link
#   catalogue      -> app/shared, catalogue, catalogue_data
#   catalogue_data -> catalogue_data                           (Qt Core only: the fuzzers' part)
#   app/shared     -> app/shared                               (the room every room uses)
set(may_include_app app app/shared blender_link catalogue catalogue_data)
set(may_include_blender_link app/shared blender_link)
set(may_include_catalogue app/shared catalogue catalogue_data)
set(may_include_catalogue_data catalogue_data)
set(may_include_app_shared app/shared)

# Each room is a folder, less the rooms inside it, but the catalogue's data
# part: these files of catalogue/, built alone as vantorix_catalogue_data.
set(catalogue_data_files
    catalogue/FileUrl.cpp catalogue/FileUrl.h catalogue/Manifest.cpp catalogue/Manifest.h)
set(folder_of_catalogue_data catalogue)

# The room a file of src/ belongs to, from its path under src/; empty for a
# file that is none of ours.
function(room_of path result)
    if(path IN_LIST catalogue_data_files)
        set(${result} catalogue_data PARENT_SCOPE)
    elseif(path MATCHES "^app/shared/")
        set(${result} app/shared PARENT_SCOPE)
    elseif(path MATCHES "^(app|blender_link|catalogue)/")
        set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

# The file of src/ that an include finds, as its path under src/; empty when
# it finds none of ours. A quoted include is looked for beside the including
# file first, then in src/; one in angle brackets in src/ alone.
function(included_file including_folder delimiter included result)
    set(candidates "${SOURCE_DIR}/${included}")
    if(delimiter STREQUAL "\"")
        list(PREPEND candidates "${including_folder}/${included}")
    endif()
    foreach(candidate IN LISTS candidates)
        cmake_path(SET candidate NORMALIZE "${candidate}")
        if(NOT EXISTS "${candidate}" OR IS_DIRECTORY "${candidate}")
            continue()
        endif()
        cmake_path(IS_PREFIX SOURCE_DIR "${candidate}" NORMALIZE ours)
        if(ours)
            cmake_path(RELATIVE_PATH candidate BASE_DIRECTORY "${SOURCE_DIR}")
            set(${result} "${candidate}" PARENT_SCOPE)
        else()
            set(${result} "" PARENT_SCOPE)
        endif()
        return()
    endforeach()
    set(${result} "" PARENT_SCOPE)
endfunction()

if(NOT DEFINED SOURCE_DIR OR NOT DEFINED ROOM)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src> -DROOM=<room> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
cmake_path(SET SOURCE_DIR NORMALIZE "${SOURCE_DIR}")
string(REPLACE "/" "_" room_key "${ROOM}")
if(NOT DEFINED may_include_${room_key})
    message(FATAL_ERROR "${ROOM} is not a room of this program")
endif()
set(allowed ${may_include_${room_key}})

if(DEFINED FILES)
    string(REPLACE "|" ";" files "${FILES}")
else()
    # Every file of the room, those of other systems too; a room inside this one
    # (app/shared inside app, the data part inside catalogue) is checked as its own.
    set(folder ${ROOM})
    if(DEFINED folder_of_${room_key})
        set(folder ${folder_of_${room_key}})
    endif()
    file(GLOB_RECURSE all_files LIST_DIRECTORIES false
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.mm")
    set(files "")
    foreach(file IN LISTS all_files)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE relative)
        room_of("${relative}" own_room)
        if(own_room STREQUAL ROOM)
            list(APPEND files "${file}")
        endif()
    endforeach()
endif()

# Files are named from the project's folder, as a reader finds them.
cmake_path(GET SOURCE_DIR PARENT_PATH project_folder)

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
set(wrong_way "")
foreach(file IN LISTS files)
    cmake_path(GET file PARENT_PATH including_folder)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${project_folder}" OUTPUT_VARIABLE shown_file)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "${include_pattern}")
            continue()
        endif()
        set(delimiter "${CMAKE_MATCH_1}")
        set(written "${CMAKE_MATCH_2}")
        included_file("${including_folder}" "${delimiter}" "${written}" found)
        if(NOT found)
            continue()
        endif()
        if(delimiter STREQUAL "<")
            set(spelled "<${written}>")
        else()
            set(spelled "\"${written}\"")
        endif()
        room_of("${found}" included_room)
        if(NOT included_room IN_LIST allowed)
            string(APPEND wrong_way "  ${shown_file} includes ${spelled} (${included_room})\n")
        elseif(NOT spelled STREQUAL "\"${found}\"")
            string(APPEND wrong_way "  ${shown_file} includes ${spelled}: write \"${found}\"\n")
        endif()
    endforeach()
endforeach()

if(wrong_way)
    string(REPLACE ";" ", " allowed_text "${allowed}")
    message(FATAL_ERROR
        "${ROOM} may include only ${allowed_text}, each from src/ in quotes; these do not:\n"
        "${wrong_way}")
endif()
