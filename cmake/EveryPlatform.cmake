# tolmo_add_every_platform(SUBFOLDER): adds platform/NAME/SUBFOLDER of every platform folder
# that has one, whichever the program's platform is, as the build machine's own parts (its
# icon tools, the benchmarks that run its programs from here); into the build's
# platform-NAME-SUBFOLDER, with that platform's folder as platform_dir.
function(tolmo_add_every_platform subfolder)
    file(GLOB lists ${PROJECT_SOURCE_DIR}/platform/*/${subfolder}/CMakeLists.txt)
    foreach(list ${lists})
        get_filename_component(folder ${list} DIRECTORY)
        string(REGEX REPLACE "/${subfolder}$" "" platform_dir ${folder})
        get_filename_component(platform ${platform_dir} NAME)
        string(REPLACE "/" "-" binary "platform-${platform}-${subfolder}")
        add_subdirectory(${folder} ${binary})
    endforeach()
endfunction()
