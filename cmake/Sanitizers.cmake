# GAMEINPUT_SANITIZERS: sanitizers every target of this build is compiled and
# linked with, as a list ("address;undefined"). Nothing recovers: the first
# report ends the program with a failure.
set(GAMEINPUT_SANITIZERS "" CACHE STRING "Sanitizers for every target, e.g. address;undefined")
if(GAMEINPUT_SANITIZERS)
  list(JOIN GAMEINPUT_SANITIZERS "," gameinput_sanitizers)
  add_compile_options(-fsanitize=${gameinput_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${gameinput_sanitizers})
endif()
