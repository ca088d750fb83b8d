# What a desktop and a package expect beside the programs (manual pages, icons in the usual sizes,
# AppStream metainfo), and the Debian package itself: `cpack -G DEB` in a build folder configured
# with -DCMAKE_INSTALL_PREFIX=/usr and the window on.

set(kavrel_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

if(UNIX AND NOT APPLE)
  # Debian keeps manual pages gzipped; -n leaves out name and time, so each build gives the same
  # bytes.
  find_program(KAVREL_GZIP gzip REQUIRED)
  set(kavrel_manual_pages kavrel-convert)
  if(KAVREL_GUI)
    list(APPEND kavrel_manual_pages kavrel)
  endif()
  set(kavrel_gzipped_pages)
  foreach(page IN LISTS kavrel_manual_pages)
    set(copy ${PROJECT_BINARY_DIR}/packaging/${page}.1)
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${kavrel_packaging_dir}/${page}.1 ${copy}
      COMMAND ${KAVREL_GZIP} -9 -n -f ${copy}
      DEPENDS ${kavrel_packaging_dir}/${page}.1
      VERBATIM)
    list(APPEND kavrel_gzipped_pages ${copy}.gz)
  endforeach()
  add_custom_target(kavrel_manual_pages ALL DEPENDS ${kavrel_gzipped_pages})
  install(FILES ${kavrel_gzipped_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  if(KAVREL_GUI)
    # The PNGs were drawn once from src/app/kavrel.svg, so that building needs no SVG renderer:
    #   for s in 16 32 48 64 128 256; do
    #     rsvg-convert -w $s -h $s -o packaging/icons/kavrel-$s.png src/app/kavrel.svg; done
    # (rsvg-convert 2.54 from Debian's librsvg2-bin). Draw them again when the SVG changes.
    foreach(size 16 32 48 64 128 256)
      install(FILES ${kavrel_packaging_dir}/icons/kavrel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME kavrel.png)
    endforeach()
    install(FILES ${kavrel_packaging_dir}/io.kavrel.Kavrel.metainfo.xml
      DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  endif()
endif()

# The package is a Debian one; without the window it would leave out what most users want.
if(NOT KAVREL_GUI OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(KAVREL_PACKAGE_MAINTAINER "Kavrel developers <kavrel@example.org>" CACHE STRING
  "Maintainer field of the Debian package: a name and an e-mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavrel)
set(CPACK_PACKAGE_VENDOR Kavrel)
set(CPACK_PACKAGE_CONTACT "${KAVREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert PayPal CSV exports into MT940 bank statements")
set(CPACK_PACKAGE_DESCRIPTION "Kavrel turns the CSV history that PayPal lets an account holder download
(the activity download, the statement report or the older history download)
into a SWIFT MT940 bank statement file, so that bookkeeping software that
imports MT940 can book PayPal like a bank account: one statement per month
or per day, each with its opening and closing balance, one entry per
transaction and one entry for the PayPal fees.
.
This package holds the window (kavrel) and the command-line converter
(kavrel-convert), which converts with the same settings.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)

# The window looks for its help pages under the prefix it was built for, so the package installs
# there, and cpack refuses a build for any prefix but /usr (the default /usr/local is not for
# packages).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cpack_prefix_check.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "This build installs under ${CPACK_PACKAGING_INSTALL_PREFIX}; a Debian "
    "package installs under /usr: configure with -DCMAKE_INSTALL_PREFIX=/usr and build again.")
endif()
]] @ONLY)

include(CPack)
