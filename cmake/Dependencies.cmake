# Every third-party library comes from Debian packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)

add_library(qv_deps INTERFACE)
target_link_libraries(qv_deps INTERFACE
  nlohmann_json::nlohmann_json ZLIB::ZLIB PNG::PNG PkgConfig::NETTLE
  LibXml2::LibXml2 PkgConfig::RE2 PkgConfig::HIDAPI PkgConfig::LIBDEFLATE ${CMAKE_DL_LIBS})
# libcurl is loaded when first needed (platform/curl_library.h): only its headers are used here.
target_include_directories(qv_deps SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})

if(QV_BUILD_GUI)
  find_package(glfw3 3.3 REQUIRED)
  find_package(OpenGL REQUIRED)
  set(QV_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
  add_library(qv_imgui STATIC
    ${QV_IMGUI_BACKENDS}/imgui_impl_glfw.cpp)
  target_include_directories(qv_imgui SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends)
  target_compile_options(qv_imgui PRIVATE -w)
  target_link_libraries(qv_imgui PUBLIC imgui stb glfw OpenGL::GL ${CMAKE_DL_LIBS})
endif()

if(QV_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
