# qvo_add_version_block(<target> <FileDescription> <InternalName>
#                       [VERSION <a.b.c.d>] [COMPANY <name>] [PRODUCT <name>])
# Embeds the version block (fixed version and the twelve texts) in the
# target's file, in a section of its own named .qvo_version. The version,
# company and product are the project's unless given (the setup's tests build
# programs that stand for earlier or foreign versions).
set(QVO_COMPANY_NAME "Quarvo")
set(QVO_PRODUCT_NAME "Quarvo")
set(QVO_LEGAL_COPYRIGHT "Copyright (C) 2026 Quarvo developers")

function(qvo_add_version_block target description internal)
  cmake_parse_arguments(ARG "" "VERSION;COMPANY;PRODUCT" "" ${ARGN})
  set(QVO_FILE_DESCRIPTION "${description}")
  set(QVO_INTERNAL_NAME "${internal}")
  set(QVO_ORIGINAL_FILE_NAME "${internal}")
  set(QVO_VB_VERSION "${PROJECT_VERSION}")
  if(ARG_VERSION)
    set(QVO_VB_VERSION "${ARG_VERSION}")
  endif()
  if(ARG_COMPANY)
    set(QVO_COMPANY_NAME "${ARG_COMPANY}")
  endif()
  if(ARG_PRODUCT)
    set(QVO_PRODUCT_NAME "${ARG_PRODUCT}")
  endif()
  string(MAKE_C_IDENTIFIER "${internal}" QVO_INTERNAL_NAME_ID)
  set(out ${CMAKE_BINARY_DIR}/generated/versionblock_${target}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/versionblock.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
