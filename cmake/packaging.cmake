# Packages: `cpack --config build/CPackConfig.cmake` makes a .deb and a .tar.gz of what
# `cmake --install` installs (a .zip on Windows). Every time stamp in them is SOURCE_DATE_EPOCH,
# by default the date of the last commit (cmake/package_time.cmake), so the same commit gives the
# same bytes.
set(CPACK_PACKAGE_NAME tirvo)
set(CPACK_PACKAGE_VENDOR "Marendo")
# The .deb's Maintainer too, and what tools/check_packages.sh expects there.
set(CPACK_PACKAGE_CONTACT "tirvo developers <tirvo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gearing calculator for small-wheeled scooters")
# The long description of the .deb: lines of at most 79 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "tirvo is an interactive console calculator, in Italian, for the gearing of\n"
  "small-wheeled scooters with a manual gearbox. The rider types the teeth of the\n"
  "primary drive's pinion and clutch bell, picks a three- or four-speed gearbox\n"
  "(optionally with the short fourth) and a 3.00-10 or 3.50-10 tyre, and gets the\n"
  "overall ratio of every gear and a table of road speeds in km/h from 1000 to\n"
  "12000 rpm.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(TIRVO_STATIC)
  # A Debian package links the C and C++ runtimes dynamically; the static program ships in the
  # tarball that tools/make_static_tarball.sh makes.
  set(CPACK_GENERATOR TGZ)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_TIRVO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (from dpkg-dev) computes Depends from the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
