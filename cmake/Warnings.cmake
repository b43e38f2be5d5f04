# Project code compiles clean with these; third-party headers are included as system headers.
add_compile_options(-Wall -Wextra)
