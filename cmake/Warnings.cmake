# Project code compiles clean with these; third-party headers are included as system headers.
add_compile_options(-Wall -Wextra)
# CI turns warnings into errors; a user's newer compiler may warn where ours does not, so a
# plain build never fails on a warning.
option(STUDIO_WERROR "Treat compiler warnings as errors (set by the scripts when CI is set)" OFF)
if(STUDIO_WERROR)
  add_compile_options(-Werror)
endif()
