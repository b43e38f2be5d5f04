# Moc runs again when the set of headers changes: its own step only notices changes to the headers
# it has seen, so a new Q_OBJECT header from a merge would be left out until a clean build.
# Removing the step's timestamp at configure time makes the next build run it.
function(studio_autogen_on_new_headers target headers)
  string(REPLACE ";" "\n" listing "${headers}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.txt)
  set(previous "")
  if(EXISTS ${stamp})
    file(READ ${stamp} previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${stamp} "${listing}")
  endif()
endfunction()

# studio_library(NAME ROOT DEPS...): a static library of every source under the calling folder.
# ROOT is the include root (platform/ or src/), so headers are included as "appkit/View.h".
function(studio_library name root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    studio_autogen_on_new_headers(${name} "${headers}")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/${root})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # Not written yet: an interface library keeps the dependency graph whole.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/${root})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# studio_test(NAME DEPS...): one GoogleTest executable of every source under the calling test folder.
function(studio_test name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  studio_autogen_on_new_headers(${name} "${sources}")
  target_link_libraries(${name} PRIVATE testsupport ${ARGN})
  studio_sanitizer_defaults(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
