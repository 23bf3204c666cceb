# The game as a desktop application, included by the top CMakeLists.txt for the native builds:
# the launcher, its icons, the AppStream metainfo and the screenshots it names, the install rules
# and the Debian package (cpack, or tools/package.sh).
#
# Installed layout (prefix /usr in the package, /usr/local for a plain `cmake --install`):
#   bin/grainline
#   share/grainline/sounds/*.ogg                      found from bin/ as ../share/grainline
#   share/applications/APP_ID.desktop                 the launcher
#   share/icons/hicolor/NxN/apps/APP_ID.png           drawn by the game's own picture code
#   share/metainfo/APP_ID.metainfo.xml                for software centres
include(GNUInstallDirs)

# The launcher, the icon, the window's class and the metainfo all carry this one name, so that a
# dock groups the running window under its launcher (app/WindowRun.cpp sets the class from it).
set(GRAINLINE_APP_ID io.github.grainline.grainline)
set(GRAINLINE_HOMEPAGE "https://grainline.github.io" CACHE STRING
    "The game's site: the metainfo's home page, which serves the screenshots under /screenshots/")
target_compile_definitions(grainline_app PRIVATE GRAINLINE_APP_ID="${GRAINLINE_APP_ID}")

set(GRAINLINE_DESKTOP_DIR ${CMAKE_CURRENT_BINARY_DIR}/desktop)
configure_file(${CMAKE_CURRENT_LIST_DIR}/grainline.desktop.in ${GRAINLINE_DESKTOP_DIR}/${GRAINLINE_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/grainline.metainfo.xml.in ${GRAINLINE_DESKTOP_DIR}/${GRAINLINE_APP_ID}.metainfo.xml
               @ONLY)

# The launcher's icons in the sizes desktops look for, drawn at each size (not scaled from one).
set(GRAINLINE_ICON_SIZES 16 24 32 48 64 128 256 512)
add_executable(grainline_icons app/MakeIcons.cpp)
target_link_libraries(grainline_icons PRIVATE grainline_app)
set(icon_files)
foreach(size ${GRAINLINE_ICON_SIZES})
  list(APPEND icon_files ${GRAINLINE_DESKTOP_DIR}/hicolor/${size}x${size}/apps/${GRAINLINE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
                   COMMAND grainline_icons ${GRAINLINE_DESKTOP_DIR}/hicolor ${GRAINLINE_APP_ID} ${GRAINLINE_ICON_SIZES}
                   DEPENDS grainline_icons
                   COMMENT "Drawing the launcher's icons")
add_custom_target(grainline_desktop_icons ALL DEPENDS ${icon_files})

# The metainfo's screenshots, made by the game itself on its headless screen, for the site to
# serve (they are not installed). Only in the builds that make packages: the sanitizer builds would
# take their time over pictures no one publishes.
if(NOT GRAINLINE_SANITIZE AND NOT GRAINLINE_FUZZ)
  set(shots)
  foreach(name menu play settings)
    set(shot ${GRAINLINE_DESKTOP_DIR}/screenshots/${name}.png)
    set(data ${GRAINLINE_DESKTOP_DIR}/screenshots/data-${name})
    add_custom_command(OUTPUT ${shot}
                       COMMAND ${CMAKE_COMMAND} -E rm -rf ${data}
                       COMMAND grainline --headless --data-dir ${data} --seed 5
                               --script ${CMAKE_CURRENT_LIST_DIR}/screenshots/${name}.jsonl --screenshot ${shot}
                       COMMAND ${CMAKE_COMMAND} -E rm -rf ${data}
                       DEPENDS grainline ${CMAKE_CURRENT_LIST_DIR}/screenshots/${name}.jsonl
                       COMMENT "Screenshot for the metainfo: ${name}")
    list(APPEND shots ${shot})
  endforeach()
  add_custom_target(grainline_screenshots ALL DEPENDS ${shots})
endif()

install(TARGETS grainline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/sounds DESTINATION ${CMAKE_INSTALL_DATADIR}/grainline
        FILES_MATCHING PATTERN "*.ogg")
install(FILES ${GRAINLINE_DESKTOP_DIR}/${GRAINLINE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GRAINLINE_DESKTOP_DIR}/${GRAINLINE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${GRAINLINE_DESKTOP_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The Debian package. Its library dependencies come from dpkg-shlibdeps (the SDL2 family, SQLite,
# fontconfig, simdjson, the C++ runtime); the fonts are Debian's own packages, found through
# fontconfig as the game always finds them, not copies shipped inside this one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grainline)
set(CPACK_PACKAGE_VENDOR "The Grainline developers")
set(CPACK_PACKAGE_CONTACT "The Grainline developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-sand block puzzle")
set(CPACK_PACKAGE_DESCRIPTION
    "Drag shapes of sand from three holders onto a tall board, watch the grains fall and trickle, and clear one-colour regions that span the board from wall to wall. Plays with the mouse, a touch screen or the keyboard.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GRAINLINE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
