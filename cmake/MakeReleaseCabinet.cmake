# cmake -DARGS=<files.cmake> -P MakeReleaseCabinet.cmake
cmake_minimum_required(VERSION 3.25)
# Lays the release files out under their item names, makes the cabinet with
# gcab, and writes the header that tells the setup program which items, in
# which order, and what size of cabinet to expect.
include(${ARGS})

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(names)
foreach(pair IN LISTS RELEASE_ITEMS)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} item)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 source)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "release file missing: ${source} (${item})")
  endif()
  set(target "${STAGE}/${item}")
  get_filename_component(dir "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${source}" "${target}")
  if(item IN_LIST EXECUTABLES)
    # A release carries no debug information; the version block is a section
    # of the loaded program and stays.
    if(STRIP)
      execute_process(COMMAND ${STRIP} --strip-debug "${target}" RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot strip ${item}")
      endif()
    endif()
    file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  list(APPEND names "${item}")
endforeach()

set(part "${CABINET}.part")
file(REMOVE "${part}")
execute_process(COMMAND ${GCAB} -c -z "${part}" ${names}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${part}")
  message(FATAL_ERROR "gcab failed: ${err}")
endif()

# The size recorded in the cabinet header (cbCabinet, little-endian, offset 8).
file(READ "${part}" raw OFFSET 8 LIMIT 4 HEX)
string(SUBSTRING "${raw}" 0 2 b0)
string(SUBSTRING "${raw}" 2 2 b1)
string(SUBSTRING "${raw}" 4 2 b2)
string(SUBSTRING "${raw}" 6 2 b3)
math(EXPR size "0x${b3}${b2}${b1}${b0}")
file(SIZE "${part}" actual)
if(NOT size EQUAL actual)
  message(FATAL_ERROR "cabinet header gives ${size} bytes, the file has ${actual}")
endif()
file(RENAME "${part}" "${CABINET}")

set(items_text "")
set(exec_text "")
foreach(item IN LISTS names)
  string(REPLACE "\\" "\\\\" quoted "${item}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(APPEND items_text "    \"${quoted}\",\n")
  if(item IN_LIST EXECUTABLES)
    string(APPEND exec_text "    true,\n")
  else()
    string(APPEND exec_text "    false,\n")
  endif()
endforeach()
set(text "// Generated with the release cabinet: its items in cabinet order, which of
// them are programs, and the size its header records. Both change together
// with the cabinet; do not edit.
#pragma once

#include <cstdint>

namespace qvo::setup::release {

inline constexpr const char* kItems[] = {
${items_text}};
inline constexpr bool kExecutable[] = {
${exec_text}};
inline constexpr std::uint32_t kCabinetSize = ${size}u;

}  // namespace qvo::setup::release
")
# Written only when it changes, so the setup program is rebuilt only then.
file(WRITE "${HEADER}.new" "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${HEADER}.new" "${HEADER}")
file(REMOVE "${HEADER}.new")
