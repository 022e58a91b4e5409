# Writes a C++ source holding every language table's bytes, so that the
# program carries its texts with it. Called at build time with
#   -DOUTPUT=<file.cpp> -DNAMES=<Name;Name;...> -DSOURCE_DIR=<dir of the .txt files>
#   [-DFUNCTION=<name of the function that lists them>]
if(NOT FUNCTION)
  set(FUNCTION EmbeddedLanguageTables)
endif()
set(body "// Made at build time from languages/tables/*.txt; do not edit.\n")
string(APPEND body "#include \"languages/language_table_data.h\"\n\nnamespace {\n")
set(entries "")
foreach(name IN LISTS NAMES)
  file(READ "${SOURCE_DIR}/${name}.txt" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR byteCount "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char k${name}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", k${name}, ${byteCount}},\n")
endforeach()
string(APPEND body "const EmbeddedLanguageTable kTables[] = {\n${entries}};\n}  // namespace\n\n")
string(APPEND body "std::span<const EmbeddedLanguageTable> ${FUNCTION}() { return kTables; }\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
