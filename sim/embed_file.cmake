# Writes a C++ source that holds a file's bytes: cmake -DINPUT=<file> -DOUTPUT=<source> -DNAME=<function>
# -P embed_file.cmake. The function, in namespace ondrel::sim, returns the bytes as a span.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the list into lines of 32 bytes (160 characters).
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by sim/embed_file.cmake.\n"
  "#include <cstdint>\n#include <span>\n\nnamespace ondrel::sim {\n\nnamespace {\n"
  "alignas(16) const uint8_t data[] = {\n${bytes}\n};\n} // namespace\n\n"
  "std::span<const uint8_t> ${NAME}() { return data; }\n\n} // namespace ondrel::sim\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
