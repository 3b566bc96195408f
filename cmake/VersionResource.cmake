# gameinput_version_resource(TARGET VERSION v FILE_NAME name DESCRIPTION text [PRODUCT text]
#                            [PRODUCT_VERSION v]):
# gives a Windows DLL its VERSIONINFO resource (windres in the cross build, rc
# with MSVC). A version has up to four numbers; the missing ones are 0. The
# product version is the file version unless given.
if(WIN32)
  enable_language(RC)
endif()

set(gameinput_version_template ${CMAKE_CURRENT_LIST_DIR}/version_resource.rc.in)

# gameinput_version_numbers(TARGET VERSION OUT): "1.2" as the resource's "1,2,0,0".
function(gameinput_version_numbers target version out)
  string(REPLACE "." ";" numbers "${version}")
  list(LENGTH numbers count)
  if(count LESS 1 OR count GREATER 4)
    message(FATAL_ERROR "version ${version} of ${target} needs one to four numbers")
  endif()
  while(count LESS 4)
    list(APPEND numbers 0)
    math(EXPR count "${count} + 1")
  endwhile()
  string(REPLACE ";" "," numbers "${numbers}")
  set(${out} ${numbers} PARENT_SCOPE)
endfunction()

function(gameinput_version_resource target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VERSION;FILE_NAME;DESCRIPTION;PRODUCT;PRODUCT_VERSION" "")
  if(NOT arg_PRODUCT)
    set(arg_PRODUCT zarvel-gameinput)
  endif()
  if(NOT arg_PRODUCT_VERSION)
    set(arg_PRODUCT_VERSION ${arg_VERSION})
  endif()
  gameinput_version_numbers(${target} ${arg_VERSION} RC_VERSION_NUMBERS)
  gameinput_version_numbers(${target} ${arg_PRODUCT_VERSION} RC_PRODUCT_VERSION_NUMBERS)
  set(RC_VERSION_TEXT ${arg_VERSION})
  set(RC_PRODUCT_VERSION_TEXT ${arg_PRODUCT_VERSION})
  set(RC_FILE_NAME ${arg_FILE_NAME})
  set(RC_DESCRIPTION ${arg_DESCRIPTION})
  set(RC_PRODUCT ${arg_PRODUCT})
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${gameinput_version_template} ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
