# Art: SVG sources rendered with rsvg-convert at build time, packed into skin ZIPs and
# icon files, and embedded into the programs as resources. No binary art is committed.
#
# A program's CMakeLists asks for its art with one call:
#
#   norvex_embed_art(<target> [SKIN <skin>] [ICONS <id> <icon> [<id> <icon> ...]])
#
# which compiles a generated resource script holding the skin ZIP as the skin's custom
# resource (type and number fixed where the skin is defined) and each icon under its
# number, and makes the target depend on them. Files that a program expects beside it
# (the advertisement pictures) are copied into the program folder by their own target.
#
# Definitions (made once, in the skin folders' skin.cmake files included at the end):
#
#   norvex_add_skin(<name> RESOURCE <type> <id> [CODE <dir>...]
#                   [TREE <folder> <prefix>]... [PICTURE <svg> <entry>]...)
#       Every *.svg below <folder> becomes the entry <prefix>/<path below folder>.png
#       ("." packs at the root of the ZIP); PICTURE adds one picture under another name,
#       so a picture drawn once can be packed into several skins. CODE names the source
#       folders whose picture names the check below looks up in this skin.
#   norvex_add_pictures(<name> DESTINATION <folder below bin> [CODE <dir>...] TREE ...)
#       Renders pictures and copies them into the program folder (bin/<folder>/...).
#   norvex_add_icon(<name> <svg>)
#       A .ico with 16, 24, 32, 48 and 256 px from <svg>; a sibling "<stem>-<size>.svg"
#       replaces it for that size (small sizes drawn on their own pixel grid).
#   norvex_render_svg(<svg> <out-var> [SIZE <px>])
#       One rendered PNG in the build tree (rendered once per folder; only a changed
#       SVG renders again). For art that other build steps pack themselves.
#   norvex_art_register_list(<name> <list-file> CODE <dir>...)
#       Names of pictures packed elsewhere (one per line, e.g. "DevImg/K/K.png" of
#       data.rs), which the code in <dir> may name; may be called from any CMakeLists.
#
# Targets: norvex_skin_<name>, norvex_icon_<name>, norvex_pictures_<name> (all built by
# default), check_art (fails the build when the code names a picture the art lacks; see
# scripts/check-art.py and art/picture-names.txt) and art_sheets (contact sheets of every
# skin in build/screens/art-<skin>.png, built on request).

find_program(NORVEX_PYTHON3 NAMES python3 REQUIRED)
find_program(NORVEX_RSVG NAMES rsvg-convert REQUIRED)
set(NORVEX_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(NORVEX_ART_SCRIPTS ${CMAKE_SOURCE_DIR}/scripts/art)
if(NOT DEFINED NORVEX_SCREENS_DIR)
  set(NORVEX_SCREENS_DIR ${CMAKE_SOURCE_DIR}/build/screens)
endif()

function(norvex_render_svg svg outvar)
  cmake_parse_arguments(R "" "SIZE" "" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${svg})
  string(REGEX REPLACE "\\.svg$" "" stem "${rel}")
  set(args)
  if(R_SIZE)
    set(png ${NORVEX_ART_DIR}/png/${stem}@${R_SIZE}.png)
    set(args -w ${R_SIZE} -h ${R_SIZE})
  else()
    set(png ${NORVEX_ART_DIR}/png/${stem}.png)
  endif()
  get_property(done DIRECTORY PROPERTY NORVEX_ART_RENDERED)
  if(NOT png IN_LIST done)
    get_filename_component(dir ${png} DIRECTORY)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${NORVEX_RSVG} ${args} --format=png -o ${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering ${rel}"
      VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY NORVEX_ART_RENDERED ${png})
  endif()
  set(${outvar} ${png} PARENT_SCOPE)
endfunction()

# Reads "TREE <folder> <prefix>" and "PICTURE <svg> <entry>" pairs into a picture list
# (lines "entry<TAB>png<TAB>svg"), renders every picture and returns the list text and
# the rendered files.
function(_norvex_collect_pictures what textvar pngsvar)
  set(text "")
  set(pngs)
  set(mode "")
  set(first "")
  foreach(arg ${ARGN})
    if(arg STREQUAL "TREE" OR arg STREQUAL "PICTURE")
      set(mode ${arg})
      set(first "")
    elseif(mode STREQUAL "")
      message(FATAL_ERROR "${what}: unexpected argument ${arg}")
    elseif(first STREQUAL "")
      set(first ${arg})
    else()
      if(mode STREQUAL "TREE")
        get_filename_component(folder ${first} ABSOLUTE)
        file(GLOB_RECURSE svgs CONFIGURE_DEPENDS ${folder}/*.svg)
        if(NOT svgs)
          message(FATAL_ERROR "${what}: no pictures in ${folder}")
        endif()
        foreach(svg ${svgs})
          file(RELATIVE_PATH rel ${folder} ${svg})
          string(REGEX REPLACE "\\.svg$" ".png" rel "${rel}")
          if(arg STREQUAL ".")
            set(entry ${rel})
          else()
            set(entry ${arg}/${rel})
          endif()
          norvex_render_svg(${svg} png)
          string(APPEND text "${entry}\t${png}\t${svg}\n")
          list(APPEND pngs ${png})
        endforeach()
      else()
        get_filename_component(svg ${first} ABSOLUTE)
        norvex_render_svg(${svg} png)
        string(APPEND text "${arg}\t${png}\t${svg}\n")
        list(APPEND pngs ${png})
      endif()
      set(first "")
    endif()
  endforeach()
  if(NOT first STREQUAL "")
    message(FATAL_ERROR "${what}: ${mode} ${first} lacks its second value")
  endif()
  set(${textvar} "${text}" PARENT_SCOPE)
  set(${pngsvar} ${pngs} PARENT_SCOPE)
endfunction()

# Splits "<KEYWORD> values... <rest>" off the front of a list of arguments.
macro(_norvex_take_values keyword outvar listvar)
  set(${outvar})
  list(FIND ${listvar} ${keyword} _at)
  if(_at GREATER -1)
    list(REMOVE_AT ${listvar} ${_at})
    list(LENGTH ${listvar} _n)
    while(_at LESS _n)
      list(GET ${listvar} ${_at} _v)
      if(_v MATCHES "^(TREE|PICTURE|CODE|RESOURCE|DESTINATION)$")
        break()
      endif()
      list(APPEND ${outvar} ${_v})
      list(REMOVE_AT ${listvar} ${_at})
      math(EXPR _n "${_n} - 1")
    endwhile()
  endif()
endmacro()

function(_norvex_register_code name list_file)
  foreach(dir ${ARGN})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY NORVEX_ART_CODE_DIRS ${dir})
    string(MAKE_C_IDENTIFIER "${dir}" key)
    set_property(GLOBAL APPEND PROPERTY NORVEX_ART_CODE_${key} "${name}|${list_file}")
  endforeach()
endfunction()

function(norvex_add_skin name)
  set(args ${ARGN})
  _norvex_take_values(RESOURCE resource args)
  _norvex_take_values(CODE code args)
  list(LENGTH resource count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "norvex_add_skin(${name}): RESOURCE <type> <id> is required")
  endif()
  list(GET resource 0 type)
  list(GET resource 1 id)
  _norvex_collect_pictures("norvex_add_skin(${name})" text pngs ${args})

  set(list_file ${NORVEX_ART_DIR}/${name}.list)
  set(zip ${NORVEX_ART_DIR}/${name}.zip)
  set(sizes ${NORVEX_ART_DIR}/${name}.sizes)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}" @ONLY)
  add_custom_command(
    OUTPUT ${zip} ${sizes}
    COMMAND ${NORVEX_PYTHON3} ${NORVEX_ART_SCRIPTS}/pack-skin.py ${list_file} ${zip} ${sizes}
    DEPENDS ${pngs} ${list_file} ${NORVEX_ART_SCRIPTS}/pack-skin.py ${NORVEX_ART_SCRIPTS}/artlib.py
    COMMENT "Packing skin ${name}"
    VERBATIM)
  add_custom_target(norvex_skin_${name} ALL DEPENDS ${zip})
  set_property(GLOBAL PROPERTY NORVEX_ART_PNGS_${name} ${pngs})
  set_property(GLOBAL PROPERTY NORVEX_SKIN_${name}_ZIP ${zip})
  set_property(GLOBAL PROPERTY NORVEX_SKIN_${name}_SIZES ${sizes})
  set_property(GLOBAL PROPERTY NORVEX_SKIN_${name}_RESOURCE "${id} ${type}")
  set_property(GLOBAL APPEND PROPERTY NORVEX_ART_LISTS "${name}|${list_file}")
  _norvex_register_code(${name} ${list_file} ${code})
endfunction()

function(norvex_add_pictures name)
  set(args ${ARGN})
  _norvex_take_values(DESTINATION destination args)
  _norvex_take_values(CODE code args)
  if(NOT destination)
    message(FATAL_ERROR "norvex_add_pictures(${name}): DESTINATION is required")
  endif()
  _norvex_collect_pictures("norvex_add_pictures(${name})" text pngs ${args})
  set(list_file ${NORVEX_ART_DIR}/${name}.list)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}" @ONLY)
  set(copies)
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line ${lines})
    if(line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 entry)
    list(GET fields 1 png)
    set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${destination}/${entry})
    add_custom_command(
      OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${png} ${copy}
      DEPENDS ${png}
      VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(norvex_pictures_${name} ALL DEPENDS ${copies})
  set_property(GLOBAL PROPERTY NORVEX_ART_PNGS_${name} ${pngs})
  set_property(GLOBAL PROPERTY NORVEX_PICTURES_${name}_FILES ${copies})
  set_property(GLOBAL APPEND PROPERTY NORVEX_ART_LISTS "${name}|${list_file}")
  _norvex_register_code(${name} ${list_file} ${code})
endfunction()

function(norvex_add_icon name svg)
  get_filename_component(svg ${svg} ABSOLUTE)
  get_filename_component(dir ${svg} DIRECTORY)
  get_filename_component(stem ${svg} NAME_WE)
  set(ico ${NORVEX_ART_DIR}/icons/${name}.ico)
  set(args)
  set(pngs)
  foreach(size 16 24 32 48 256)
    set(source ${svg})
    if(EXISTS ${dir}/${stem}-${size}.svg)
      set(source ${dir}/${stem}-${size}.svg)
    endif()
    norvex_render_svg(${source} png SIZE ${size})
    list(APPEND args ${size}=${png})
    list(APPEND pngs ${png})
    set_property(GLOBAL APPEND_STRING PROPERTY NORVEX_ART_ICON_LIST "${name} ${size}px\t${png}\t${source}\n")
  endforeach()
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NORVEX_ART_DIR}/icons
    COMMAND ${NORVEX_PYTHON3} ${NORVEX_ART_SCRIPTS}/make-ico.py ${ico} ${args}
    DEPENDS ${pngs} ${NORVEX_ART_SCRIPTS}/make-ico.py ${NORVEX_ART_SCRIPTS}/artlib.py
    COMMENT "Building icon ${name}"
    VERBATIM)
  add_custom_target(norvex_icon_${name} ALL DEPENDS ${ico})
  set_property(GLOBAL PROPERTY NORVEX_ICON_${name} ${ico})
  set_property(GLOBAL APPEND PROPERTY NORVEX_ART_ICON_PNGS ${pngs})
endfunction()

# Pictures packed elsewhere (the device pictures in data.rs): a list file whose lines start
# with the picture's name, for the check of the code in the CODE folders.
function(norvex_art_register_list name list_file)
  cmake_parse_arguments(L "" "" "CODE" ${ARGN})
  _norvex_register_code(${name} ${list_file} ${L_CODE})
endfunction()

# The built file of a skin or icon (kind SKIN_<name>_ZIP / ICON_<name>, made by the target
# norvex_skin_<name> / norvex_icon_<name>); the consuming target waits for it.
function(_norvex_art_file target property maker outvar)
  get_property(file GLOBAL PROPERTY NORVEX_${property})
  if(NOT file)
    message(FATAL_ERROR "norvex_embed_art(${target}): nothing made by ${maker}")
  endif()
  add_dependencies(${target} ${maker})
  set(${outvar} ${file} PARENT_SCOPE)
endfunction()

function(norvex_embed_art target)
  cmake_parse_arguments(E "" "SKIN" "ICONS" ${ARGN})
  set(rc "// Generated by cmake/Art.cmake: the art of ${target}.\n")
  set(files)
  if(E_SKIN)
    _norvex_art_file(${target} SKIN_${E_SKIN}_ZIP norvex_skin_${E_SKIN} zip)
    get_property(resource GLOBAL PROPERTY NORVEX_SKIN_${E_SKIN}_RESOURCE)
    string(APPEND rc "${resource} \"${zip}\"\n")
    list(APPEND files ${zip})
  endif()
  list(LENGTH E_ICONS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "norvex_embed_art(${target}): ICONS takes <id> <icon> pairs")
  endif()
  while(E_ICONS)
    list(POP_FRONT E_ICONS id icon)
    _norvex_art_file(${target} ICON_${icon} norvex_icon_${icon} ico)
    string(APPEND rc "${id} ICON \"${ico}\"\n")
    list(APPEND files ${ico})
  endwhile()
  get_property(calls TARGET ${target} PROPERTY NORVEX_ART_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${target} PROPERTY NORVEX_ART_CALLS ${calls})
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_art${calls}.rc)
  file(CONFIGURE OUTPUT ${rc_file} CONTENT "${rc}" @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
  set_source_files_properties(${rc_file} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()

# The skins of the suite.
foreach(definition settings/skin setup/skin promo/skin)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${definition}/skin.cmake)
    include(${CMAKE_SOURCE_DIR}/${definition}/skin.cmake)
  endif()
endforeach()

# check_art: every picture name in the code exists in the art the code can reach.
function(_norvex_add_art_check)
  get_property(dirs GLOBAL PROPERTY NORVEX_ART_CODE_DIRS)
  list(REMOVE_DUPLICATES dirs)
  set(areas "")
  set(watched)
  set(all_lists)
  foreach(dir ${dirs})
    string(MAKE_C_IDENTIFIER "${dir}" key)
    get_property(pairs GLOBAL PROPERTY NORVEX_ART_CODE_${key})
    set(names "")
    set(lists "")
    foreach(pair ${pairs})
      string(REPLACE "|" ";" pair "${pair}")
      list(GET pair 0 n)
      list(GET pair 1 l)
      string(APPEND names "\"${n}\",")
      string(APPEND lists "\"${l}\",")
      list(APPEND all_lists ${l})
    endforeach()
    string(REGEX REPLACE ",$" "" names "${names}")
    string(REGEX REPLACE ",$" "" lists "${lists}")
    string(APPEND areas "    {\"dirs\": [\"${dir}\"], \"names\": [${names}], \"lists\": [${lists}]},\n")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp ${dir}/*.inl ${dir}/*.cc)
    list(APPEND watched ${sources})
  endforeach()
  string(REGEX REPLACE ",\n$" "\n" areas "${areas}")
  set(config ${NORVEX_ART_DIR}/check-art.json)
  set(names_file ${CMAKE_SOURCE_DIR}/art/picture-names.txt)
  file(CONFIGURE OUTPUT ${config} CONTENT
"{
  \"root\": \"${CMAKE_SOURCE_DIR}\",
  \"names\": \"${names_file}\",
  \"areas\": [
${areas}  ]
}
" @ONLY)
  set(stamp ${NORVEX_ART_DIR}/check-art.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${NORVEX_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/check-art.py ${config} ${stamp}
    DEPENDS ${config} ${names_file} ${all_lists} ${watched} ${CMAKE_SOURCE_DIR}/scripts/check-art.py
    COMMENT "Checking the picture names of the code against the art"
    VERBATIM)
  add_custom_target(check_art ALL DEPENDS ${stamp})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _norvex_add_art_check)

# art_sheets: one contact sheet per skin (and one of the icons) for people to review.
function(_norvex_add_art_sheets)
  get_property(lists GLOBAL PROPERTY NORVEX_ART_LISTS)
  get_property(icon_list GLOBAL PROPERTY NORVEX_ART_ICON_LIST)
  get_property(icon_pngs GLOBAL PROPERTY NORVEX_ART_ICON_PNGS)
  if(icon_list)
    file(CONFIGURE OUTPUT ${NORVEX_ART_DIR}/icons.list CONTENT "${icon_list}" @ONLY)
    list(APPEND lists "icons|${NORVEX_ART_DIR}/icons.list")
    set_property(GLOBAL PROPERTY NORVEX_ART_PNGS_icons ${icon_pngs})
  endif()
  set(outputs)
  foreach(pair ${lists})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 list_file)
    get_property(pngs GLOBAL PROPERTY NORVEX_ART_PNGS_${name})
    set(sheet ${NORVEX_SCREENS_DIR}/art-${name}.png)
    add_custom_command(
      OUTPUT ${sheet}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${NORVEX_SCREENS_DIR}
      COMMAND ${NORVEX_PYTHON3} ${NORVEX_ART_SCRIPTS}/art-sheet.py ${name} ${list_file} ${sheet}
      DEPENDS ${list_file} ${pngs} ${NORVEX_ART_SCRIPTS}/art-sheet.py ${NORVEX_ART_SCRIPTS}/artlib.py
      COMMENT "Contact sheet of ${name}"
      VERBATIM)
    list(APPEND outputs ${sheet})
  endforeach()
  add_custom_target(art_sheets DEPENDS ${outputs})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _norvex_add_art_sheets)
