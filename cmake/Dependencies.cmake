find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test Multimedia UiTools)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavdevice libavfilter)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(BURN REQUIRED IMPORTED_TARGET libburn-1)
pkg_check_modules(DVDREAD REQUIRED IMPORTED_TARGET dvdread)

if(STUDIO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(STUDIO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_AUTORCC ON)
