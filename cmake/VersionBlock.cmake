# qvo_add_version_block(<target> <FileDescription> <InternalName>)
# Embeds the version block (fixed version and the twelve texts) in the
# target's file, in a section of its own named .qvo_version.
set(QVO_COMPANY_NAME "Quarvo")
set(QVO_PRODUCT_NAME "Quarvo")
set(QVO_LEGAL_COPYRIGHT "Copyright (C) 2026 Quarvo developers")

function(qvo_add_version_block target description internal)
  set(QVO_FILE_DESCRIPTION "${description}")
  set(QVO_INTERNAL_NAME "${internal}")
  set(QVO_ORIGINAL_FILE_NAME "${internal}")
  string(MAKE_C_IDENTIFIER "${internal}" QVO_INTERNAL_NAME_ID)
  set(out ${CMAKE_BINARY_DIR}/generated/versionblock_${target}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/versionblock.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
