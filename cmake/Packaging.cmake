# The desktop's files (MIME type, "Slideshow" entry, thumbnailer, icons, bash completion)
# and the Debian package that scripts/package.sh builds with CPack from this build tree.

install(FILES data/slidesaver.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/slidesaver-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME slidesaver.xml)
install(FILES data/slidesaver.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES data/icons/slidesaver.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/icons/slidesaver.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-slidesaver.svg)
install(FILES data/saverpack.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME saverpack)
# The player's licences beside the package's own copyright file.
set(ruffle_dir "${PROJECT_SOURCE_DIR}/third_party/ruffle/node_modules/@ruffle-rs/ruffle")
install(FILES "${ruffle_dir}/LICENSE_APACHE" "${ruffle_dir}/LICENSE_MIT"
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/ruffle OPTIONAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slidesaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "slidesaver developers <slidesaver@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow screen saver run-time and package tool")
# CPack puts the summary in front of these lines and indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "slidesaver plays a saver package (pictures, animated GIFs, videos, music,
captions and 120 transition effects) full screen: as an xscreensaver hack,
under its own idle watcher on Wayland, or as a presentation. saverpack builds,
inspects and renders such packages, and makes thumbnails of them for file
managers.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Libraries from dpkg-shlibdeps; what the programs load or run by name, by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libqt6multimedia6 qt6-image-formats-plugins qt6-qpa-plugins libqt6webenginecore6-bin
  "fluid-soundfont-gm | sf2-soundfont-gm"
  xdg-utils)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
# Only the programs and their files: the split debug information stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};slidesaver;Unspecified;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian's conventions that CPack leaves to us: compressed manual pages and changelog, the
# copyright file, and no group-writable files.
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/packaging/DebianFiles.cmake")
set(CPACK_SLIDESAVER_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_SLIDESAVER_RUFFLE_DIR "${ruffle_dir}")
include(CPack)
