# Install rules, in two layouts of the same program. Both keep data/ beside the program file:
# the show enters the folder of its own real path (/proc/self/exe, which resolves links) and
# reads data/ from there, so it plays wherever it is put and however it is started.
#
# Component "system", what `cmake --install BUILD [--prefix P]` and the Debian package install:
#   P/lib/partyplace/partyplace    the program (a private folder, as Debian keeps such programs)
#   P/lib/partyplace/data/         the forged content
#   P/bin/partyplace               relative link to ../lib/partyplace/partyplace, so the tree
#                                  still works under DESTDIR, in a package or after a move
#   P/games/partyplace             the same link where Debian keeps games
#   P/share/applications, icons/hicolor, metainfo, man/man6 (compressed),
#   P/share/doc/partyplace         README.md, LICENSE, the machine-readable copyright and the
#                                  changelog (compressed) that Debian's policy asks for
# Component "portable", the release archive's folder (cmake/package_layouts.cmake picks it):
#   partyplace, data/, icons/ (the window's icon), README.md, LICENSE side by side.
# "portable" is left out of a plain `cmake --install`, which would otherwise put both layouts
# into one prefix.
# Who answers for the packages: their Maintainer, the changelog's signature.
set(PARTYPLACE_MAINTAINER "The Partyplace developers <partyplace@users.noreply.github.com>")
if(NOT PARTYPLACE_FORGE_DATA)
  message(STATUS "No install rules: the build forges no data/ (PARTYPLACE_FORGE_DATA is OFF)")
  return()
endif()

set(PARTYPLACE_APP_ID io.github.partyplace.Partyplace)
set(program_dir lib/partyplace)

# The manual page and the changelog are installed compressed, as packages keep them (gzip -n:
# no name or time stamp, so the same sources give the same bytes).
set(compressed_dir ${CMAKE_BINARY_DIR}/compressed)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${compressed_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${compressed_dir}/partyplace.6.gz ${compressed_dir}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/partyplace.6 > ${compressed_dir}/partyplace.6.gz
  COMMAND gzip -9nc ${compressed_dir}/changelog > ${compressed_dir}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/partyplace.6 ${compressed_dir}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(compressed_docs ALL
  DEPENDS ${compressed_dir}/partyplace.6.gz ${compressed_dir}/changelog.gz)

# Installs are stripped without `cmake --install --strip`, which users do not pass: the program
# of a RelWithDebInfo build is 12 MB, stripped 0.65 MB. install(TARGETS) strips when this is set
# as its rules run, and CPack runs the same rules.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT system)
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT portable EXCLUDE_FROM_ALL)

# The system layout.
install(TARGETS partyplace RUNTIME DESTINATION ${program_dir} COMPONENT system)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${program_dir}/data COMPONENT system
  PATTERN .forged EXCLUDE)
# The link is made once in the build folder and installed as a link (file(INSTALL) copies links
# as they are), so it lands in the install manifest and in packages like any other file.
set(bin_link ${CMAKE_BINARY_DIR}/install_links/partyplace)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
file(CREATE_LINK ../${program_dir}/partyplace ${bin_link} SYMBOLIC)
install(FILES ${bin_link} DESTINATION bin COMPONENT system)
set(games_link ${CMAKE_BINARY_DIR}/install_links/games/partyplace)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links/games)
file(CREATE_LINK ../${program_dir}/partyplace ${games_link} SYMBOLIC)
install(FILES ${games_link} DESTINATION games COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${PARTYPLACE_APP_ID}.desktop
  DESTINATION share/applications COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${PARTYPLACE_APP_ID}.metainfo.xml
  DESTINATION share/metainfo COMPONENT system)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons COMPONENT system)
install(FILES ${compressed_dir}/partyplace.6.gz DESTINATION share/man/man6 COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${compressed_dir}/changelog.gz
  DESTINATION share/doc/partyplace COMPONENT system)

# The portable layout.
install(TARGETS partyplace RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION data COMPONENT portable EXCLUDE_FROM_ALL
  PATTERN .forged EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
  COMPONENT portable EXCLUDE_FROM_ALL)
# The window's icon, where the program looks for it beside itself (as in the build folder).
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION icons COMPONENT portable
  EXCLUDE_FROM_ALL)
