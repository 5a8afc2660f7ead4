# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=kName -DHEADER=path/of/header.h -P EmbedBytes.cmake
# Writes a C++ file that defines `tolmo::NAME`, a std::span over INPUT's bytes.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE ${OUTPUT}
     "// Made from ${INPUT} by cmake/EmbedBytes.cmake.\n"
     "#include \"${HEADER}\"\n\n"
     "namespace tolmo {\nnamespace {\nconstexpr std::uint8_t kBytes[] = {\n${bytes}};\n}\n"
     "const std::span<const std::uint8_t> ${NAME}(kBytes);\n}  // namespace tolmo\n")
