# cmake -DZIP=FILE.zip -DFOLDER=DIR -P unpack.cmake: DIR holds what the zip holds, and nothing
# else.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${FOLDER})
