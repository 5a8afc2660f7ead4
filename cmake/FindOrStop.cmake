# tolmo_find_or_stop(PACKAGE WHY "WHAT needs WHICH" DEBIAN PACKAGES... [OPTION NAME]
#                    [ALSO VARIABLE]):
# find_package(PACKAGE), and where it is missing (or, with ALSO, where VARIABLE is false: a part
# of it that the package's finder reports on its own), stops configuring with one message: what
# needs it, the Debian packages that bring it, and the option that leaves that out, where it
# can be.
macro(tolmo_find_or_stop package)
    cmake_parse_arguments(tolmo_find "" "WHY;OPTION;ALSO" "DEBIAN" ${ARGN})
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND OR (tolmo_find_ALSO AND NOT ${tolmo_find_ALSO}))
        list(JOIN tolmo_find_DEBIAN " " tolmo_find_debian)
        string(CONCAT tolmo_find_text "${tolmo_find_WHY}, which is not installed. On Debian and "
                                      "its kin: sudo apt install ${tolmo_find_debian}")
        if(tolmo_find_OPTION)
            string(APPEND tolmo_find_text "; or configure with -D${tolmo_find_OPTION}=OFF to "
                                          "build without them")
        endif()
        message(FATAL_ERROR "${tolmo_find_text}.")
    endif()
endmacro()
