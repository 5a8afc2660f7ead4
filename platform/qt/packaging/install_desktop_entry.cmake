# Writes the desktop entry at install time, so that it names the prefix the program is really
# installed to (cmake --install --prefix P, a package's prefix) rather than the one it was
# configured with. Set by the caller: TOLMO_DESKTOP_TEMPLATE, TOLMO_APP_ID, TOLMO_BINDIR and
# TOLMO_DATADIR (both as GNUInstallDirs gives them).

foreach(dir BINDIR DATADIR)
    if(IS_ABSOLUTE "${TOLMO_${dir}}")
        set(full_${dir} "${TOLMO_${dir}}")
    else()
        set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${TOLMO_${dir}}")
    endif()
endforeach()

# A desktop entry's strings escape the backslash; Exec also needs its argument quoted when
# it holds a space or a character the launcher reads specially, and its percent signs doubled.
function(tolmo_desktop_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
set(exec "${full_BINDIR}/tolmo")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    foreach(special "\\" "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
tolmo_desktop_string(TOLMO_DESKTOP_EXEC "${exec}")
tolmo_desktop_string(TOLMO_DESKTOP_PATH "${full_DATADIR}/tolmo")

set(entry "$ENV{DESTDIR}${full_DATADIR}/applications/${TOLMO_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
# Readable by all and written by its owner alone, whatever the installing user's umask.
configure_file("${TOLMO_DESKTOP_TEMPLATE}" "${entry}" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
