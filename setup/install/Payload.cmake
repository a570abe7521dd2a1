# The installer's payload: a ZIP archive built from this build's deliverables and, when
# given, the folder of components that others make (driver packages, wintab32.dll,
# the monitor-settings program). See make_payload.py for the archive's rules.
#
#   NORVEX_SETUP_THIRD_PARTY_DIR  (cache) folder laid out like the payload, merged into it:
#       driver/HID/amd64/, driver/HID/i386/         vmulti package, devcon.exe, DIFxCmd.exe, ...
#       driver/PenCore/amd64/, driver/PenCore/i386/ WinUSB package, batch files, tools
#       x64/wintab32.dll, x86/wintab32.dll
#       ScreenTune/ScreenTune.exe and its language folders
#     Without it the payload has none of these.
#
#   norvex_setup_payload(<target> OUTPUT <zip> LISTING <txt> [THIRD_PARTY <folder>] [FILES <name>=<path>...]
#                        [DEPENDS <targets or files>...])
# must run after every program's target is defined (the setup folder schedules it for the
# end of the top-level directory). Programs that are not built yet are left out.
set(NORVEX_SETUP_THIRD_PARTY_DIR "" CACHE PATH "Folder with the payload components made by others (driver packages, wintab32.dll, ScreenTune)")
set(NORVEX_PAYLOAD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make_payload.py CACHE INTERNAL "")
set(NORVEX_PAYLOAD_MAPMODE ${CMAKE_SOURCE_DIR}/data/WintabMapMode.ini CACHE INTERNAL "")

# DarvoDxva2 of the other architecture: this source tree configured for it in a sub-build,
# of which only DarvoDxva2 is built.
function(norvex_other_arch_darvo outvar)
  if(NORVEX_ARCH STREQUAL "x64")
    set(other x86)
    set(toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake)
  else()
    set(other x64)
    set(toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-x86_64.cmake)
  endif()
  set(dir ${CMAKE_BINARY_DIR}/_other_arch_${other})
  set(dll ${dir}/bin/DarvoDxva2.dll)
  if(NOT TARGET norvex_darvo_${other})
    file(GLOB_RECURSE darvo_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/monitorctl/*)
    add_custom_command(
      OUTPUT ${dll}
      COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${dir} -G Ninja -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DNORVEX_TESTS=OFF -DNORVEX_SETUP_PAYLOAD=OFF > ${dir}.configure.log
      COMMAND ${CMAKE_COMMAND} --build ${dir} --target DarvoDxva2
      DEPENDS ${darvo_sources}
      COMMENT "Building DarvoDxva2 for ${other}"
      VERBATIM)
    add_custom_target(norvex_darvo_${other} DEPENDS ${dll})
  endif()
  set(${outvar} ${dll} PARENT_SCOPE)
endfunction()

function(norvex_setup_payload target)
  cmake_parse_arguments(P "" "OUTPUT;LISTING;THIRD_PARTY" "FILES;DEPENDS" ${ARGN})
  set(args --output ${P_OUTPUT} --listing ${P_LISTING})
  set(deps ${NORVEX_PAYLOAD_SCRIPT} ${P_DEPENDS})

  foreach(program PenCore NorvexTablet PromoView Uninstall)
    if(TARGET ${program})
      list(APPEND args --file "${program}.exe=$<TARGET_FILE:${program}>")
      list(APPEND deps ${program})
    endif()
  endforeach()
  foreach(library DuiLib FetchKit)
    if(TARGET ${library})
      get_target_property(kind ${library} TYPE)
      if(kind STREQUAL "SHARED_LIBRARY")
        list(APPEND args --file "${library}.dll=$<TARGET_FILE:${library}>")
        list(APPEND deps ${library})
      endif()
    endif()
  endforeach()
  list(APPEND args --file "data.rs=${CMAKE_BINARY_DIR}/bin/data.rs" --file "WintabMapMode.ini=${NORVEX_PAYLOAD_MAPMODE}")
  list(APPEND deps norvex_data ${NORVEX_PAYLOAD_MAPMODE})
  # The advertisement pictures of the disconnected page, as the art build renders them
  # beside the settings program (bin/AD/0.png ... 4.png).
  get_property(ad_pictures GLOBAL PROPERTY NORVEX_PICTURES_ad_FILES)
  foreach(picture ${ad_pictures})
    file(RELATIVE_PATH name ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${picture})
    list(APPEND args --file "${name}=${picture}")
    list(APPEND deps ${picture})
  endforeach()
  if(TARGET norvex_pictures_ad)
    list(APPEND deps norvex_pictures_ad)
  endif()
  if(TARGET DarvoDxva2)
    list(APPEND args --file "ScreenTune/${NORVEX_ARCH}/DarvoDxva2.dll=$<TARGET_FILE:DarvoDxva2>")
    list(APPEND deps DarvoDxva2)
    norvex_other_arch_darvo(other_dll)
    if(NORVEX_ARCH STREQUAL "x64")
      list(APPEND args --file "ScreenTune/x86/DarvoDxva2.dll=${other_dll}")
      list(APPEND deps norvex_darvo_x86 ${other_dll})
    else()
      list(APPEND args --file "ScreenTune/x64/DarvoDxva2.dll=${other_dll}")
      list(APPEND deps norvex_darvo_x64 ${other_dll})
    endif()
  endif()
  list(APPEND args --folder Down)
  if(P_THIRD_PARTY AND IS_DIRECTORY "${P_THIRD_PARTY}")
    file(GLOB_RECURSE third CONFIGURE_DEPENDS "${P_THIRD_PARTY}/*")
    list(APPEND args --tree "${P_THIRD_PARTY}")
    list(APPEND deps ${third})
  endif()
  foreach(entry ${P_FILES})
    list(APPEND args --file "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    if(NOT path MATCHES "^\\$<")
      list(APPEND deps "${path}")
    endif()
  endforeach()

  add_custom_command(
    OUTPUT ${P_OUTPUT} ${P_LISTING}
    COMMAND ${NORVEX_PYTHON3} ${NORVEX_PAYLOAD_SCRIPT} ${args}
    DEPENDS ${deps}
    COMMENT "Building the installer payload ${P_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${P_OUTPUT})
endfunction()
