# cmake -DINPUT=index.html.in -DOUTPUT=index.html -DFAVICON=favicon.txt -P page.cmake
# The page, with its icon in place.
file(READ ${FAVICON} TOLMO_FAVICON)
configure_file(${INPUT} ${OUTPUT} @ONLY)
