# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --build build --target package` makes ledgerbox_<version>_<arch>.deb.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "ledgerbox")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal check register")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# A stripped install also drops the compilers' version notes from the
# program, as Debian's own packages do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:ledgerbox>\"
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR \"Could not strip the program's .comment section\")
  endif()
endif()")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(LEDGERBOX_PACKAGE_MAINTAINER "Corvane <ledgerbox@corvane.com>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEDGERBOX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LEDGERBOX_HOMEPAGE}")
# The Qt libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The long description, after the summary line (CPack indents it as the
# control file wants).
set(CPACK_PACKAGE_DESCRIPTION "Ledgerbox keeps a personal check register: every check, payment and
deposit of a bank account in one plain text file, shown in an editable
grid with the running balance. New entries are typed into a panel under
the grid and placed by date; entries are reconciled against the bank
statement; a payment can be split over several categories. The program
finds, sorts, splits a register at a date, keeps monthly and rolling
backups, and writes a category summary, a category detail and a text
table report, also from the command line for scripts and cron jobs.")
# Directories the package shares with others are not its own.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
