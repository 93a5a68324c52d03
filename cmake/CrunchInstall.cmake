# CrunchInstall - what cmake --install puts where, and the CMake package of the library.
# SPDX-License-Identifier: Zlib
#
# The programs, their man pages, the README, changelog, format description and licence in the
# doc folder, the library, its public header and the package through which other projects find it:
#
#     find_package(crunch 1.0 REQUIRED)
#     target_link_libraries(app PRIVATE crunch::crunch)
include(CMakePackageConfigHelpers)

set(CRUNCH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/crunch CACHE PATH
  "Where the CMake package of the crunch library is installed, below the prefix")

# Components: the programs, their documents, their man pages, and the library for other projects.
# A Windows zip (CrunchPackaging) holds the first two, side by side in one folder.
if(WIN32)
  set(crunch_program_dir .)
  set(crunch_document_dir .)
else()
  set(crunch_program_dir ${CMAKE_INSTALL_BINDIR})
  set(crunch_document_dir ${CMAKE_INSTALL_DOCDIR})
endif()
install(TARGETS cruncher uncruncher RUNTIME DESTINATION ${crunch_program_dir} COMPONENT programs)
install(FILES man/cruncher.1 man/uncruncher.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manuals)
install(FILES README.md CHANGELOG.md docs/FORMAT.md LICENSE DESTINATION ${crunch_document_dir} COMPONENT documents)

install(TARGETS crunch EXPORT crunchTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT development)
install(DIRECTORY include/crunch DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT crunchTargets NAMESPACE crunch:: DESTINATION ${CRUNCH_INSTALL_CMAKEDIR} COMPONENT development)

configure_package_config_file(cmake/crunchConfig.cmake.in ${PROJECT_BINARY_DIR}/crunchConfig.cmake
  INSTALL_DESTINATION ${CRUNCH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/crunchConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/crunchConfig.cmake ${PROJECT_BINARY_DIR}/crunchConfigVersion.cmake
  DESTINATION ${CRUNCH_INSTALL_CMAKEDIR} COMPONENT development)
