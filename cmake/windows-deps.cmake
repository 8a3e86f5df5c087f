# The libraries of the Windows cross build, where Debian packages none for
# mingw: nlohmann-json is header-only and used from the host's headers;
# libyaml is compiled from its source (scripts/fetch-windows-deps); GoogleTest
# from Debian's googletest sources. ICU is not needed there: src/text uses
# tables made from the host's ICU at build time.

# The executable's resources (icon group, version block, manifest); the
# resource script is UTF-8.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# Only nlohmann's own folder joins the include path, never /usr/include.
set(morvane_json_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${morvane_json_include})
file(CREATE_LINK /usr/include/nlohmann ${morvane_json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${morvane_json_include})

set(MORVANE_LIBYAML_SOURCE ${PROJECT_SOURCE_DIR}/.deps/windows/libyaml CACHE PATH
    "libyaml's unpacked source (scripts/fetch-windows-deps)")
if(NOT EXISTS ${MORVANE_LIBYAML_SOURCE}/include/yaml.h)
  message(FATAL_ERROR "libyaml's source is missing: run scripts/fetch-windows-deps")
endif()
add_library(morvane_yaml STATIC
  ${MORVANE_LIBYAML_SOURCE}/src/api.c ${MORVANE_LIBYAML_SOURCE}/src/dumper.c
  ${MORVANE_LIBYAML_SOURCE}/src/emitter.c ${MORVANE_LIBYAML_SOURCE}/src/loader.c
  ${MORVANE_LIBYAML_SOURCE}/src/parser.c ${MORVANE_LIBYAML_SOURCE}/src/reader.c
  ${MORVANE_LIBYAML_SOURCE}/src/scanner.c ${MORVANE_LIBYAML_SOURCE}/src/writer.c)
target_include_directories(morvane_yaml SYSTEM PUBLIC ${MORVANE_LIBYAML_SOURCE}/include)
target_compile_definitions(morvane_yaml
  PUBLIC YAML_DECLARE_STATIC
  PRIVATE YAML_VERSION_MAJOR=0 YAML_VERSION_MINOR=2 YAML_VERSION_PATCH=5
          YAML_VERSION_STRING="0.2.5")
target_compile_options(morvane_yaml PRIVATE -w)
add_library(PkgConfig::YAML INTERFACE IMPORTED)
set_target_properties(PkgConfig::YAML PROPERTIES INTERFACE_LINK_LIBRARIES morvane_yaml)

if(MORVANE_BUILD_TESTS)
  enable_testing()
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)
  endforeach()
endif()
