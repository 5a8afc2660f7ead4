# The program that draws the platform's icon files (platform/NAME/tools) runs on the build
# machine. When cross-building it is built in a build of its own there (host-tools/), of this
# source for the same platform without the program, by the build machine's compiler, so that
# no build step runs a program of the target system.
#   tolmo_icon_tool(VAR NAME): VAR is the command that runs the tool NAME, and VAR_TARGET
#   the target that makes it.
function(tolmo_icon_tool var name)
    if(NOT CMAKE_CROSSCOMPILING)
        set(${var} ${name} PARENT_SCOPE)
        set(${var}_TARGET ${name} PARENT_SCOPE)
        return()
    endif()
    set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
    set(tool ${host_tools}/tools/platform/${name})
    include(ExternalProject)
    ExternalProject_Add(${name}_host
                        SOURCE_DIR ${PROJECT_SOURCE_DIR}
                        BINARY_DIR ${host_tools}
                        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTOLMO_PLATFORM=${TOLMO_PLATFORM}
                                   -DTOLMO_BUILD_APP=OFF -DTOLMO_BUILD_TESTS=OFF
                                   -DTOLMO_BUILD_BENCH=OFF -DTOLMO_ICON_TOOLS=ON
                        BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools} --target ${name}
                        BUILD_ALWAYS ON
                        BUILD_BYPRODUCTS ${tool}
                        # Nothing to install: the tool is used where it is built.
                        INSTALL_COMMAND ${CMAKE_COMMAND} -E true)
    set(${var} ${tool} PARENT_SCOPE)
    set(${var}_TARGET ${name}_host PARENT_SCOPE)
endfunction()
