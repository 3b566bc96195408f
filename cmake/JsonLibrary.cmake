# nlohmann-json as the target json_library. Natively and with MSVC (vcpkg)
# its CMake package serves. For the mingw cross build that package would put
# the build machine's /usr/include on the path, so the cross build gets a
# folder holding only a link to the library's headers.
if(MINGW AND CMAKE_CROSSCOMPILING)
  set(GAMEINPUT_JSON_HEADERS /usr/include/nlohmann CACHE PATH "Folder of the nlohmann-json headers")
  if(NOT EXISTS ${GAMEINPUT_JSON_HEADERS}/json.hpp)
    message(FATAL_ERROR "nlohmann-json headers not found in ${GAMEINPUT_JSON_HEADERS} (install nlohmann-json3-dev)")
  endif()
  set(json_root ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_root})
  file(CREATE_LINK ${GAMEINPUT_JSON_HEADERS} ${json_root}/nlohmann SYMBOLIC)
  add_library(json_library INTERFACE)
  target_include_directories(json_library SYSTEM INTERFACE ${json_root})
else()
  find_package(nlohmann_json 3.11 REQUIRED)
  add_library(json_library INTERFACE)
  target_link_libraries(json_library INTERFACE nlohmann_json::nlohmann_json)
endif()
