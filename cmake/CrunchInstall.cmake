# CrunchInstall - what cmake --install puts where, and the CMake package of the library.
# SPDX-License-Identifier: Zlib
#
# The programs, their man pages, the library, its public header and the package through which
# other projects find it:
#
#     find_package(crunch 1.0 REQUIRED)
#     target_link_libraries(app PRIVATE crunch::crunch)
include(CMakePackageConfigHelpers)

set(CRUNCH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/crunch CACHE PATH
  "Where the CMake package of the crunch library is installed, below the prefix")

install(TARGETS cruncher uncruncher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/cruncher.1 man/uncruncher.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(TARGETS crunch EXPORT crunchTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/crunch DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT crunchTargets NAMESPACE crunch:: DESTINATION ${CRUNCH_INSTALL_CMAKEDIR})

configure_package_config_file(cmake/crunchConfig.cmake.in ${PROJECT_BINARY_DIR}/crunchConfig.cmake
  INSTALL_DESTINATION ${CRUNCH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/crunchConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/crunchConfig.cmake ${PROJECT_BINARY_DIR}/crunchConfigVersion.cmake
  DESTINATION ${CRUNCH_INSTALL_CMAKEDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
