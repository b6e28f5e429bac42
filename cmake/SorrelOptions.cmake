# One INTERFACE target carries the language standard, warnings and sanitizer switches.
add_library(sorrel_options INTERFACE)
target_compile_features(sorrel_options INTERFACE cxx_std_20)
if(MSVC)
  target_compile_options(sorrel_options INTERFACE /W4 /WX /utf-8)
else()
  target_compile_options(sorrel_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 at -O3 reports bounds and overlap faults inside inlined std::string and std::tuple code
  # that cannot happen; they stay warnings so that an optimised build is not refused for them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(sorrel_options INTERFACE -Wno-error=array-bounds -Wno-error=restrict
                                                    -Wno-error=stringop-overflow -Wno-error=stringop-overread)
  endif()
endif()
if(SORREL_SANITIZE)
  string(REPLACE ";" "," _sanitizers "${SORREL_SANITIZE}")
  target_compile_options(sorrel_options INTERFACE -fsanitize=${_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(sorrel_options INTERFACE -fsanitize=${_sanitizers})
endif()

# Adds a static library made of every .cpp in the calling folder.
function(sorrel_library name)
  cmake_parse_arguments(ARG "" "" "LINK;SOURCES" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${_sources} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC sorrel_options ${ARG_LINK})
endfunction()

# A test program's own code: -O1 and line tables are enough for it and compile in half the time of
# -O2 with full debug information. The code under test keeps the build's flags.
function(sorrel_test_program name)
  if(NOT MSVC)
    target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>" "$<$<CONFIG:Release>:-O1>")
  endif()
endfunction()
