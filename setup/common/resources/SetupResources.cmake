# The resources of a setup program: manifest (administrator rights, common controls 6,
# DPI awareness), brand document, translation table, version information and extra lines.
#   norvex_setup_resources(<target> DESCRIPTION <text> BRAND_ID <n> TABLE_ID <n>
#                          [BRAND <json>] [EXTRA <rc line>...] [DEPENDS <files>...])
function(norvex_setup_resources target)
  cmake_parse_arguments(R "" "DESCRIPTION;BRAND_ID;TABLE_ID;BRAND" "EXTRA;DEPENDS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/setup/common/resources)
  set(SETUP_PROGRAM ${target})
  set(SETUP_DESCRIPTION ${R_DESCRIPTION})
  set(SETUP_MANIFEST ${dir}/setup.manifest)
  set(SETUP_BRAND_ID ${R_BRAND_ID})
  set(SETUP_TABLE_ID ${R_TABLE_ID})
  set(SETUP_BRAND ${dir}/ProjectController.json)
  if(R_BRAND)
    set(SETUP_BRAND ${R_BRAND})
  endif()
  set(SETUP_TABLE ${dir}/Lang.json)
  string(REPLACE ";" "\n" SETUP_EXTRA "${R_EXTRA}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_setup.rc)
  configure_file(${dir}/SetupProgram.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
    "${SETUP_MANIFEST};${SETUP_BRAND};${SETUP_TABLE};${R_DEPENDS}")
endfunction()
