# CrunchPackaging - the packages cpack makes: a .deb on Linux, a .zip of the programs on Windows.
# SPDX-License-Identifier: Zlib
#
#     cmake --build build && (cd build && cpack)
#
# The .deb holds what cmake --install installs (programs, man pages, library, public header, CMake
# package, documents); dpkg-shlibdeps works out its dependencies from the programs themselves,
# which leaves none for statically linked ones. The Windows zip holds the two programs and the
# documents, in one folder named after the package.
set(CPACK_PACKAGE_NAME crunch)
set(CPACK_PACKAGE_VENDOR "The crunch authors")
set(CPACK_PACKAGE_CONTACT "The crunch authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cruncher and uncruncher: compact LZ77 streams for small machines")
set(CPACK_PACKAGE_DESCRIPTION
    "Two console programs around one fixed LZ77-family bit stream format, for data that small\n\
memories hold and small decoders on 8-bit machines expand; with the format's library and its\n\
CMake package.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  # Only the programs and the documents: a user unpacks the zip and runs the programs.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL_IN_ONE_PACKAGE ON)
  set(CPACK_COMPONENTS_ALL programs documents)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
