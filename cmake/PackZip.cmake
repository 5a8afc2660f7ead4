# The zips the project hands out, the same bytes from the same source wherever it is built:
# the files in a fixed order, each dated as the release (the top entry of packaging/changelog)
# in UTC, whatever the build machine's clock and time zone, and with none of the extra fields
# (access and change times, owners) that would bring the build machine's in (Info-ZIP's zip -X;
# CMake's own tar writes them).
#   tolmo_add_zip(TARGET ZIP FOLDER [FILES file...] [PROGRAM target] [BESIDE name...])
#   The target TARGET, built with everything else, packs into ZIP, in a folder FOLDER: the
#   FILES, then the PROGRAM's file, then the files named BESIDE that its link writes beside it.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog release_line REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9:]+)" _ "${release_line}")
set(TOLMO_RELEASE_DATE "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} UTC")

find_program(TOLMO_ZIP zip REQUIRED)
find_program(TOLMO_TOUCH touch REQUIRED)

function(tolmo_add_zip target zip folder)
    cmake_parse_arguments(PARSE_ARGV 3 zip "" PROGRAM "FILES;BESIDE")
    set(sources ${zip_FILES})
    set(depends ${zip_FILES})
    if(zip_PROGRAM)
        list(APPEND sources $<TARGET_FILE:${zip_PROGRAM}>)
        list(APPEND depends ${zip_PROGRAM})
        foreach(name ${zip_BESIDE})
            list(APPEND sources $<TARGET_FILE_DIR:${zip_PROGRAM}>/${name})
        endforeach()
    endif()
    set(packed "")
    foreach(file ${zip_FILES})
        get_filename_component(name ${file} NAME)
        list(APPEND packed ${folder}/${name})
    endforeach()
    if(zip_PROGRAM)
        list(APPEND packed ${folder}/$<TARGET_FILE_NAME:${zip_PROGRAM}>)
    endif()
    foreach(name ${zip_BESIDE})
        list(APPEND packed ${folder}/${name})
    endforeach()
    set(staging ${CMAKE_CURRENT_BINARY_DIR}/${target}-staging)
    add_custom_command(OUTPUT ${zip}
                       COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging} ${zip}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/${folder}
                       COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${staging}/${folder}
                       COMMAND ${CMAKE_COMMAND} -E chdir ${staging} ${CMAKE_COMMAND} -E env TZ=UTC
                               ${TOLMO_TOUCH} -d ${TOLMO_RELEASE_DATE} ${packed}
                       COMMAND ${CMAKE_COMMAND} -E chdir ${staging} ${CMAKE_COMMAND} -E env TZ=UTC
                               ${TOLMO_ZIP} -q -X -D ${zip} ${packed}
                       DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/packaging/changelog
                       COMMENT "Packing ${zip}"
                       VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${zip})
endfunction()
