# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` installs, under /usr. Its dependencies are read from the
# libraries the program links (dpkg-shlibdeps) where that tool is present.
set(CPACK_PACKAGE_NAME corvexpro)
set(CPACK_PACKAGE_VENDOR "${CORVEX_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Noise measurement analysis: download, analyse and report sound level and dose meter logs")
set(CPACK_PACKAGE_DESCRIPTION
    "${CORVEX_TITLE} downloads logs from sound level meters and noise dose meters over a serial port, \
opens and saves data files, shows the logs as charts and tables, recalculates the acoustic quantities, \
compares logs with hearing protectors, runs an exposure calculator and prints reports.")
set(CPACK_PACKAGE_CONTACT "${CORVEX_COMPANY}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
find_program(CORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CORVEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Printing goes through the print support's plugins, which no library names;
  # the layouts and reports are measured in the metric-compatible faces of
  # fonts-liberation2, which the names "Arial" and "Courier New" resolve to.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6printsupport6, fonts-liberation2")
else()
  # Debian 12's packages of the libraries the program links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6, libqt6gui6, libqt6widgets6, libqt6printsupport6, libqt6serialport6, libqt6network6, \
libpugixml1v5, libqcustomplot2.1-qt6, libstdc++6, libgcc-s1, libc6, fonts-liberation2")
endif()
# Help and web pages open in the desktop's programs, and the PDF reader is
# looked for, through the desktop's tools.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
