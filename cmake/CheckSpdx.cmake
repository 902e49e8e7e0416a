# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file lacks its licence line (see scripts/add-spdx.sh):
# cmake -DSOURCE_DIR=<tree> -P cmake/CheckSpdx.cmake
set(_tag "SPDX-License-Identifier: GPL-3.0-or-later")
file(GLOB_RECURSE _files LIST_DIRECTORIES false
     "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tools/*.cpp"
     "${SOURCE_DIR}/*CMakeLists.txt" "${SOURCE_DIR}/*.cmake"
     "${SOURCE_DIR}/scripts/*.sh" "${SOURCE_DIR}/tests/*.sh" "${SOURCE_DIR}/.ci/run")
set(_missing)
foreach(_f IN LISTS _files)
  file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_f}")
  if(_rel MATCHES "^(build[^/]*|\\.git)/")
    continue()
  endif()
  file(STRINGS "${_f}" _head LIMIT_COUNT 2)
  list(FIND _head "// ${_tag}" _cpp)
  list(FIND _head "# ${_tag}" _hash)
  if(_cpp EQUAL -1 AND _hash EQUAL -1)
    list(APPEND _missing "${_rel}")
  endif()
endforeach()
if(_missing)
  list(LENGTH _missing _n)
  string(REPLACE ";" "\n  " _list "${_missing}")
  message(FATAL_ERROR "${_n} files lack the line \"${_tag}\" (run scripts/add-spdx.sh):\n  ${_list}")
endif()
list(LENGTH _files _n)
message(STATUS "SPDX line present in all ${_n} files")
