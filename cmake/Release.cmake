# The release: the files the setup cabinet carries, each under the name it
# takes in the program folder. Every part of the program adds its own files
# where it is built:
#
#   qvo_add_release_file(<item> FILE <file> [EXECUTABLE] [DEPENDS <target or file>...])
#
# <item> is the path below the program folder ("Programs/WikidPad/WikidPad"),
# <file> the built file (a generator expression such as $<TARGET_FILE:x> is
# fine), EXECUTABLE marks programs and libraries (mode 0755 once installed,
# debug information stripped in the cabinet). Items are put in the cabinet in
# a fixed order whatever the order of the calls: the files of the program
# folder itself, then those of its sub-folders, each group by name.
#
# At the end of the configuration the cabinet build/bin/Quarvo_1.2.0_Rev_1.cab
# is made with gcab, and the list of its items with its size is written into a
# header the setup program is built with, so the two always change together.

set(QVO_RELEASE_CABINET_NAME "Quarvo_${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}_Rev_${PROJECT_VERSION_TWEAK}.cab")
set(QVO_MANUAL_NAME "Quarvo_${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}_Rev_${PROJECT_VERSION_TWEAK}.html")

function(qvo_add_release_file item)
  cmake_parse_arguments(ARG "EXECUTABLE" "FILE" "DEPENDS" ${ARGN})
  if(NOT ARG_FILE)
    message(FATAL_ERROR "qvo_add_release_file(${item}): FILE is required")
  endif()
  get_property(items GLOBAL PROPERTY QVO_RELEASE_ITEMS)
  if("${item}" IN_LIST items)
    message(FATAL_ERROR "qvo_add_release_file: ${item} is already in the release")
  endif()
  string(MAKE_C_IDENTIFIER "${item}" key)
  set_property(GLOBAL APPEND PROPERTY QVO_RELEASE_ITEMS "${item}")
  set_property(GLOBAL PROPERTY QVO_RELEASE_FILE_${key} "${ARG_FILE}")
  set_property(GLOBAL PROPERTY QVO_RELEASE_EXECUTABLE_${key} ${ARG_EXECUTABLE})
  set_property(GLOBAL APPEND PROPERTY QVO_RELEASE_DEPENDS ${ARG_DEPENDS})
endfunction()

# The items in cabinet order: files of the program folder first, then files of
# sub-folders, each group by name (byte order).
function(qvo_release_items out)
  get_property(items GLOBAL PROPERTY QVO_RELEASE_ITEMS)
  set(top)
  set(deep)
  foreach(item IN LISTS items)
    if(item MATCHES "/")
      list(APPEND deep "${item}")
    else()
      list(APPEND top "${item}")
    endif()
  endforeach()
  list(SORT top COMPARE STRING CASE SENSITIVE)
  list(SORT deep COMPARE STRING CASE SENSITIVE)
  set(${out} ${top} ${deep} PARENT_SCOPE)
endfunction()

# Called once, after every folder has added its files (deferred to the end of
# the top folder). Makes the custom target release_cabinet, which builds the
# cabinet and the header <generated>/setup/releasecabinet.h.
function(qvo_make_release_cabinet)
  get_property(items GLOBAL PROPERTY QVO_RELEASE_ITEMS)
  if(NOT "${QVO_MANUAL_NAME}" IN_LIST items)
    message(FATAL_ERROR "The user manual ${QVO_MANUAL_NAME} is not in the release")
  endif()
  qvo_release_items(ordered)
  set(pairs)
  set(executables)
  foreach(item IN LISTS ordered)
    string(MAKE_C_IDENTIFIER "${item}" key)
    get_property(file GLOBAL PROPERTY QVO_RELEASE_FILE_${key})
    get_property(exec GLOBAL PROPERTY QVO_RELEASE_EXECUTABLE_${key})
    list(APPEND pairs "${item}=${file}")
    list(APPEND depends "${file}")
    if(exec)
      list(APPEND executables "${item}")
    endif()
  endforeach()
  get_property(extra GLOBAL PROPERTY QVO_RELEASE_DEPENDS)

  find_program(QVO_GCAB gcab REQUIRED)
  find_program(QVO_STRIP NAMES ${CMAKE_STRIP} strip)
  set(cabinet ${QVO_BIN_DIR}/${QVO_RELEASE_CABINET_NAME})
  set(header ${CMAKE_BINARY_DIR}/generated/setup/releasecabinet.h)
  set(args ${CMAKE_BINARY_DIR}/release/files.cmake)
  # The list goes through a file: items and paths may hold characters a
  # command line would split.
  file(GENERATE OUTPUT ${args} CONTENT
"set(RELEASE_ITEMS [==[${pairs}]==])
set(EXECUTABLES [==[${executables}]==])
set(STAGE [==[${CMAKE_BINARY_DIR}/release/stage]==])
set(CABINET [==[${cabinet}]==])
set(HEADER [==[${header}]==])
set(GCAB [==[${QVO_GCAB}]==])
set(STRIP [==[${QVO_STRIP}]==])
")
  add_custom_command(
    OUTPUT ${cabinet} ${header}
    COMMAND ${CMAKE_COMMAND} -DARGS=${args} -P ${CMAKE_SOURCE_DIR}/cmake/MakeReleaseCabinet.cmake
    DEPENDS ${depends} ${extra} ${args} ${CMAKE_SOURCE_DIR}/cmake/MakeReleaseCabinet.cmake
    COMMENT "Building the release cabinet ${QVO_RELEASE_CABINET_NAME}"
    VERBATIM)
  add_custom_target(release_cabinet ALL DEPENDS ${cabinet} ${header})
  set_source_files_properties(${header} PROPERTIES GENERATED TRUE)
endfunction()
