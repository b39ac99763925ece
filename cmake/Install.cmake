# Install layout, as a Linux desktop expects it: the program with its "plugins" and "languages" folders and
# the kit library in its own library folder (it finds them beside itself), a `pictavo` command on the PATH,
# a desktop entry, icons in the hicolor theme and the shared MIME package for image lists.
# `cpack -G DEB` turns the same layout into a Debian package.
include(GNUInstallDirs)
# A program's private folder sits directly under lib/, not under the multiarch triplet.
set(PICTAVO_INSTALL_DIR lib/pictavo)

install(TARGETS pictavo RUNTIME DESTINATION ${PICTAVO_INSTALL_DIR})
install(TARGETS kit LIBRARY DESTINATION ${PICTAVO_INSTALL_DIR} NAMELINK_SKIP)
# Plug-ins and outside libraries register themselves with these two lists (see pictavo_plugin and outside/).
get_property(plugin_targets GLOBAL PROPERTY PICTAVO_PLUGIN_TARGETS)
if(plugin_targets)
  install(TARGETS ${plugin_targets} LIBRARY DESTINATION ${PICTAVO_INSTALL_DIR}/plugins)
endif()
get_property(outside_targets GLOBAL PROPERTY PICTAVO_OUTSIDE_LIBRARIES)
if(outside_targets)
  install(TARGETS ${outside_targets} LIBRARY DESTINATION ${PICTAVO_INSTALL_DIR})
endif()
get_property(camera_targets GLOBAL PROPERTY PICTAVO_CAMERA_ADDONS)
if(camera_targets)
  install(TARGETS ${camera_targets} LIBRARY DESTINATION ${PICTAVO_INSTALL_DIR}/camera-add-ons)
endif()

file(GLOB language_files ${CMAKE_SOURCE_DIR}/languages/*)
list(FILTER language_files EXCLUDE REGEX ".*\\.md$")
install(FILES ${language_files} DESTINATION ${PICTAVO_INSTALL_DIR}/languages)

# The command on the PATH is a relative link, so that the program still finds its folder through
# /proc/self/exe and the package can be unpacked anywhere.
file(RELATIVE_PATH link_target ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${PICTAVO_INSTALL_DIR}/pictavo)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${link_target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pictavo\" SYMBOLIC)
")

configure_file(${CMAKE_SOURCE_DIR}/data/pictavo.desktop.in ${CMAKE_BINARY_DIR}/pictavo.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pictavo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/pictavo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pictavo.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/pictavo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
file(GLOB mime_packages ${CMAKE_SOURCE_DIR}/data/mime/*.xml)
if(mime_packages)
  install(FILES ${mime_packages} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pictavo developers <pictavo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Image Browser and Previewer")
set(CPACK_PACKAGE_DESCRIPTION "An image browser and previewer: a folder tree, a grid of thumbnails cached in \
the image files' own attributes or a sortable file list, live updates from disk, viewer windows, effect \
plug-ins, image lists and HTML galleries.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Codecs that Qt loads as plug-ins, and the databases the desktop entry and MIME package feed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme, trash-cli")
set(CPACK_STRIP_FILES ON)
include(CPack)
