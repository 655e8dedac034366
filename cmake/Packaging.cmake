# Installation and packages: a ZIP with everything a clean Windows 10 or 11
# needs beside the program, a signed app bundle in a disk image on macOS, a
# plain archive elsewhere.
include(GNUInstallDirs)

set(program vantorix-blender-components)
install(TARGETS ${program}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    BUNDLE DESTINATION .)

if(WIN32)
    # The program looks for its window icon in the working directory: the
    # program's own folder when started from its shortcut or by a double-click.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantorix-icon.ico
        DESTINATION ${CMAKE_INSTALL_BINDIR})

    # The Visual C++ runtime, which a clean Windows lacks.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
endif()

# windeployqt on Windows, macdeployqt on macOS; nothing to deploy elsewhere.
qt_generate_deploy_app_script(
    TARGET ${program}
    FILENAME_VARIABLE deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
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
    install(CODE "set(vantorix_runtime_folders \"${runtime_folders}\")
set(vantorix_bindir \"${CMAKE_INSTALL_BINDIR}\")")
    install(CODE [[
        file(GET_RUNTIME_DEPENDENCIES
            EXECUTABLES "$<TARGET_FILE:vantorix-blender-components>"
            DIRECTORIES ${vantorix_runtime_folders}
            RESOLVED_DEPENDENCIES_VAR resolved
            UNRESOLVED_DEPENDENCIES_VAR unresolved
            PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^qt6"
            POST_EXCLUDE_REGEXES "^[A-Za-z]:.[Ww][Ii][Nn][Dd][Oo][Ww][Ss].")
        # A DLL found nowhere would be missing on the user's PC too.
        if(unresolved)
            message(FATAL_ERROR "Not found beside the program, in the Windows folder or in "
                "\"${vantorix_runtime_folders}\": ${unresolved}")
        endif()
        if(resolved)
            message(STATUS "Shipped beside the program: ${resolved}")
            file(INSTALL ${resolved} DESTINATION "${CMAKE_INSTALL_PREFIX}/${vantorix_bindir}")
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
else()
    set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
