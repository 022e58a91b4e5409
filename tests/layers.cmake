# Each layer includes only the layers below it: imaging/ no Qt, no file
# layer and nothing above; platform/ no language table and no window;
# languages/ no window. Run as cmake -DSOURCE_DIR=<checkout> -P layers.cmake.
set(windows "mainwindow|parameters|tools|automation")
set(rules
  "imaging|#include <Q|#include \"(imageio|platform|languages|resources|${windows})/"
  "platform|#include \"(languages|${windows})/"
  "languages|#include \"(${windows})/")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|#include" ";#include" parts "${rule}")
  list(POP_FRONT parts layer)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    foreach(pattern IN LISTS parts)
      file(STRINGS "${file}" lines REGEX "^[ \t]*${pattern}")
      foreach(line IN LISTS lines)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(APPEND failures "  ${shown}: ${line}\n")
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "A layer includes one above it:\n${failures}")
endif()
message(STATUS "Every layer includes only the layers below it")
