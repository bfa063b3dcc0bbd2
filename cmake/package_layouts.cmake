# CPack reads this once per generator. Each package installs one component of the install
# rules (cmake/install_rules.cmake): the Debian package the system layout under /usr, like any
# installed program; the archive the portable layout, so that its one top folder holds the
# program beside data/ and plays where it is unpacked, with no bin/ or share/ to climb through.
# One build and one set of rules serve both, instead of a second build configured differently.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(component portable)
else()
  set(component system)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_PARTYPLACE_BUILD_DIR};partyplace;${component};/")
