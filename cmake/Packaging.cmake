# Installation and packages: a ZIP with everything a clean Windows 10 or 11
# needs beside the program, a signed app bundle in a disk image on macOS, a
# plain archive elsewhere.
include(GNUInstallDirs)

set(program vantorix-blender-components)
if(WIN32)
    # A ZIP as Windows users expect it: one folder holding the program, its
    # DLLs and Qt's plugin folders (platforms\, styles\, …) side by side.
    set(program_folder .)
else()
    set(program_folder ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS ${program}
    RUNTIME DESTINATION ${program_folder}
    BUNDLE DESTINATION .)

if(WIN32)
    # The program looks for its window icon in the working directory: the
    # program's own folder when started from its shortcut or by a double-click.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantorix-icon.ico DESTINATION .)

    # The Visual C++ runtime, which a clean Windows lacks.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    include(InstallRequiredSystemLibraries)

    # windeployqt, told to put Qt's DLLs and plugin folders beside the program
    # (by default they would go to bin\ and plugins\). The Visual C++ runtime
    # comes from above, not as windeployqt's installer; the program has no
    # translations.
    qt_generate_deploy_script(
        TARGET ${program}
        OUTPUT_SCRIPT deploy_script
        CONTENT "
qt_deploy_runtime_dependencies(
    EXECUTABLE \"$<TARGET_FILE_NAME:${program}>\"
    BIN_DIR .
    PLUGINS_DIR .
    NO_TRANSLATIONS
    NO_COMPILER_RUNTIME)
")
else()
    # macdeployqt on macOS; nothing to deploy elsewhere. Qt before 6.5 (Debian's
    # 6.4) names the output argument differently.
    if(Qt6_VERSION VERSION_LESS 6.5)
        set(output_argument FILENAME_VARIABLE)
    else()
        set(output_argument OUTPUT_SCRIPT)
    endif()
    qt_generate_deploy_app_script(
        TARGET ${program}
        ${output_argument} deploy_script
        NO_UNSUPPORTED_PLATFORM_ERROR)
endif()
install(SCRIPT ${deploy_script})

if(WIN32)
    # The DLLs the program loads that are neither Qt's (windeployqt's job) nor
    # the system's (in the Windows folder): curl's and theirs (zlib), found
    # beside the program, where vcpkg copies them at build time, or in vcpkg's
    # bin folder.
    set(runtime_folders "")
    if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
        list(APPEND runtime_folders "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin")
    endif()
    install(CODE "set(vantorix_runtime_folders \"${runtime_folders}\")")
    install(CODE [[
        file(GET_RUNTIME_DEPENDENCIES
            EXECUTABLES "$<TARGET_FILE:vantorix-blender-components>"
            DIRECTORIES ${vantorix_runtime_folders}
            RESOLVED_DEPENDENCIES_VAR resolved
            UNRESOLVED_DEPENDENCIES_VAR unresolved
            # The Visual C++ runtime comes from InstallRequiredSystemLibraries:
            # copies found on PATH (Python's, say) may be of another version.
            PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^qt6" "^(vcruntime|msvcp|concrt|vccorlib)"
            POST_EXCLUDE_REGEXES "^[A-Za-z]:.[Ww][Ii][Nn][Dd][Oo][Ww][Ss].")
        # A DLL found nowhere would be missing on the user's PC too.
        if(unresolved)
            message(FATAL_ERROR "Not found beside the program, in the Windows folder or in "
                "\"${vantorix_runtime_folders}\": ${unresolved}")
        endif()
        if(resolved)
            message(STATUS "Shipped beside the program: ${resolved}")
            file(INSTALL ${resolved} DESTINATION "${CMAKE_INSTALL_PREFIX}")
        endif()
    ]])
elseif(APPLE)
    # After macdeployqt has put Qt into the bundle, the bundle is signed as a
    # whole: ad hoc by default, which Apple silicon asks of all code, or with
    # the maker's Developer ID, with the hardened runtime and a secure time
    # stamp that notarisation asks for.
    set(VANTORIX_MACOS_SIGNING_IDENTITY "-" CACHE STRING
        "codesign identity for the app bundle; \"-\" signs ad hoc")
    install(CODE "set(vantorix_signing_identity \"${VANTORIX_MACOS_SIGNING_IDENTITY}\")")
    install(CODE [[
        set(bundle "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/$<TARGET_BUNDLE_DIR_NAME:vantorix-blender-components>")
        set(options --force --deep --sign "${vantorix_signing_identity}")
        if(NOT vantorix_signing_identity STREQUAL "-")
            list(APPEND options --options runtime --timestamp)
        endif()
        message(STATUS "Signing ${bundle} as \"${vantorix_signing_identity}\"")
        execute_process(COMMAND codesign ${options} "${bundle}" RESULT_VARIABLE signed)
        if(NOT signed EQUAL 0)
            message(FATAL_ERROR "codesign could not sign ${bundle}")
        endif()
    ]])
endif()

set(CPACK_PACKAGE_NAME "VantorixBlenderComponents")
set(CPACK_PACKAGE_VENDOR "Vantorix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Links the Vantorix Blender add-on into Blender and installs Stream Deck profiles and icon packs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vantorix Blender Components")
if(WIN32)
    set(CPACK_GENERATOR ZIP)
elseif(APPLE)
    set(CPACK_GENERATOR DragNDrop)
    set(CPACK_DMG_VOLUME_NAME "Vantorix Blender Components")
    # The image shows the app beside a link to Applications (CPack's own, on by
    # default), so that installing it is one drag, as Mac users expect.
    set(CPACK_DMG_DISABLE_APPLICATIONS_SYMLINK OFF)
else()
    set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
