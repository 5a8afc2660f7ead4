# The programs that draw the icon files (tools/) run on the build machine. When
# cross-building they are built in a build of their own there (host-tools/), by the build
# machine's compiler, so that no build step runs a program of the target system.
#   tolmo_icon_tool(VAR NAME): VAR is the command that runs the tool NAME, and VAR_TARGET
#   the target that makes it.
function(tolmo_icon_tool var name)
    if(NOT CMAKE_CROSSCOMPILING)
        set(${var} ${name} PARENT_SCOPE)
        set(${var}_TARGET ${name} PARENT_SCOPE)
        return()
    endif()
    set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
    if(NOT TARGET tolmo_host_tools)
        include(ExternalProject)
        ExternalProject_Add(tolmo_host_tools
                            SOURCE_DIR ${PROJECT_SOURCE_DIR}
                            BINARY_DIR ${host_tools}
                            CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTOLMO_BUILD_APP=OFF
                                       -DTOLMO_BUILD_TESTS=OFF -DTOLMO_BUILD_BENCH=OFF
                                       -DTOLMO_ICON_TOOLS=ON
                            BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools} --target
                                          tolmo_make_ico tolmo_make_favicon
                            BUILD_ALWAYS ON
                            BUILD_BYPRODUCTS ${host_tools}/tools/tolmo_make_ico
                                             ${host_tools}/tools/tolmo_make_favicon
                            # Nothing to install: the tools are used where they are built.
                            INSTALL_COMMAND ${CMAKE_COMMAND} -E true)
    endif()
    set(${var} ${host_tools}/tools/${name} PARENT_SCOPE)
    set(${var}_TARGET tolmo_host_tools PARENT_SCOPE)
endfunction()
