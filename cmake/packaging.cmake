# Packages made by CPack from a built tree: `cpack -G DEB` and `cpack -G RPM` (install under
# /usr) and `cpack -G TGZ` (a folder that plays where it is unpacked). cmake/package_layouts.cmake picks
# the install layout of each (see cmake/install_rules.cmake).
set(CPACK_PACKAGE_NAME partyplace)
set(CPACK_PACKAGE_VENDOR "The Partyplace developers")
set(CPACK_PACKAGE_CONTACT "${PARTYPLACE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3D show in a demo-party hall")
# Lines as they appear in `apt show`; CPack indents them for the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Partyplace plays a five-minute real-time show through a demo-party hall: an"
  "opening picture, the crew's credits, dancing chairs, a toy organ, a stomping"
  "leg and the hall's big screen playing animations and messages, with titles,"
  "flashes on the beat and a closing scroller, all in step with its own music."
  "It can also write stills or render the show into a video without a display.")
set(CPACK_GENERATOR DEB TGZ)
# partyplace-VERSION-Linux, the archive's top folder and file name.
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries are read off the program by dpkg-shlibdeps, so Depends follows what it links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What it cannot see. SDL opens the GL libraries itself (dlopen), and the program links only
# GLVND's libOpenGL: libGL.so.1 for windows on X11, libEGL.so.1 on Wayland and for the off-screen
# runs (--shot, --capture, --bench). CPack adds the libraries found to these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# The ffmpeg program is started by --capture alone.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)

# The RPM, from the same install rules as the Debian package. Its requirements are read off the
# program by rpm's own dependency generator; the folders it shares with every other package
# (/usr/games, the icon theme's, the manual's section) are not its own.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_REQUIRES "libGL.so.1()(64bit), libEGL.so.1()(64bit)")
set(CPACK_RPM_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/games /usr/share/applications /usr/share/metainfo /usr/share/icons /usr/share/man
  /usr/share/icons/hicolor /usr/share/man/man6 /usr/share/doc)
foreach(size 48 64 128 256)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()

# Read by package_layouts.cmake when CPack runs, which knows no variable of this build but the
# CPACK_ ones.
set(CPACK_PARTYPLACE_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_layouts.cmake)

include(CPack)
