# Installation and packages: a ZIP with the Qt runtime beside the program on
# Windows, an app bundle in a disk image on macOS, a plain archive elsewhere.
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
endif()

# windeployqt on Windows, macdeployqt on macOS; nothing to deploy elsewhere.
qt_generate_deploy_app_script(
    TARGET ${program}
    FILENAME_VARIABLE deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${deploy_script})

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
