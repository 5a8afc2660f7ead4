# The Debian package: `cpack -G DEB` in a Release build configured with -DTOLMO_PACKAGE=ON
# (./dev package does both). The program, the sample texture, the launcher entry, the icons
# and the software-centre data go under /usr, with the documents Debian asks of a package.

set(TOLMO_MAINTAINER "Tolmo developers <developers@tolmoproject.org>")
include(GNUInstallDirs)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tolmo)
set(TOLMO_SAMPLE_DIR /usr/${CMAKE_INSTALL_DATADIR}/tolmo)

# Debian wants its changelog (a native package's, so changelog.gz) and manual pages compressed to the full, and reproducibly.
find_program(GZIP gzip REQUIRED)
foreach(document ${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_CURRENT_LIST_DIR}/tolmo.1)
    configure_file(${document} . @ONLY)
    cmake_path(GET document FILENAME document)
    add_custom_command(OUTPUT ${document}.gz
                       COMMAND ${GZIP} -9nf -k ${document}
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${document})
    list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${document}.gz)
endforeach()
add_custom_target(tolmo_package_documents ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tolmo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolmo)
set(CPACK_PACKAGE_VENDOR "The Tolmo developers")
set(CPACK_PACKAGE_CONTACT "${TOLMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "light a relief with a travelling spot")
set(CPACK_PACKAGE_DESCRIPTION "Tolmo reads a texture, takes its red channel as the heights of a
relief, and animates a round light spot that travels over the relief and
bounces at its edges. Rising slopes catch the light and falling ones turn
black.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the dependencies, from the libraries it links
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
