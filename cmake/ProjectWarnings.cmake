# Warnings are errors on our own code, with whichever compiler builds it.
# C++ only: the resource compiler of a target's version resource takes none of them.
function(gameinput_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:/W4 /WX /permissive- /utf-8>)
  else()
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion -Werror>)
  endif()
endfunction()

# For the code around the module (tests, simulator, benchmark), called at the
# top of its folders: GCC 12 at -O3 takes a "text" + std::string expression
# for an overlapping copy inside the string's own code (-Wrestrict, a known
# false positive), so there it stays a warning. The module keeps it an error.
function(gameinput_code_around_the_module)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=restrict)
  endif()
endfunction()
