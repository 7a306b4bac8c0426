# korvane_add_resources(MODULE DESCRIPTION name TERMINOLOGY header RC file) gives a module its
# property list and terminology, both built from the module's terminology table (`name`,
# declared in `header`); the two sources that use it are written from the framework's
# templates.
# - Windows: a small generator program compiled for the build machine writes
#   <MODULE>.pipl and <MODULE>.aete into the build folder, and the .rc file includes them
#   as user-defined resources.
# - Linux: there is no resource section, so an export (KorvaneResource) is linked into the
#   module and builds the same bytes from the same table at run time.
if(CMAKE_CROSSCOMPILING)
  find_program(KORVANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED
               DOC "C++ compiler for programs that run on the build machine")
endif()

function(korvane_add_resources module)
  cmake_parse_arguments(ARG "" "RC;TERMINOLOGY;DESCRIPTION" "" ${ARGN})
  set(written "${CMAKE_CURRENT_BINARY_DIR}/${module}")
  configure_file("${CMAKE_SOURCE_DIR}/framework/ResourceGen.cpp.in" "${written}ResourceGen.cpp" @ONLY)
  configure_file("${CMAKE_SOURCE_DIR}/framework/ResourceExport.cpp.in" "${written}Resources.cpp" @ONLY)
  set(ARG_GENERATOR "${written}ResourceGen.cpp")
  set(ARG_LINUX_EXPORT "${written}Resources.cpp")
  target_include_directories(${module} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT WIN32)
    target_sources(${module} PRIVATE ${ARG_LINUX_EXPORT})
    return()
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}")
  set(pipl "${out}/${module}.pipl")
  set(aete "${out}/${module}.aete")
  get_filename_component(generatorSource "${ARG_GENERATOR}" ABSOLUTE)
  set(sources
    "${generatorSource}"
    "${CMAKE_SOURCE_DIR}/framework/PluginResources.cpp")
  set(headers
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_TERMINOLOGY}"
    "${CMAKE_SOURCE_DIR}/framework/PluginResources.h"
    "${CMAKE_SOURCE_DIR}/hostapi/PluginInterface.h"
    "${CMAKE_SOURCE_DIR}/hostapi/FourCC.h")
  if(CMAKE_CROSSCOMPILING)
    set(generator "${out}/${module}ResourceGen${CMAKE_HOST_EXECUTABLE_SUFFIX}")
    add_custom_command(OUTPUT "${generator}"
      COMMAND "${KORVANE_HOST_CXX}" -std=c++17 -O1 "-I${CMAKE_SOURCE_DIR}"
              "-I${CMAKE_CURRENT_SOURCE_DIR}" ${sources} -o "${generator}"
      DEPENDS ${sources} ${headers}
      COMMENT "Building the resource generator of ${module} for the build machine"
      VERBATIM)
  else()
    add_executable(${module}ResourceGen ${sources})
    target_link_libraries(${module}ResourceGen PRIVATE hostapi)
    set_target_properties(${module}ResourceGen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${out}")
    set(generator ${module}ResourceGen)
  endif()
  # The property list names the entry point under the key of the code being built.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(code x86)
  else()
    set(code x64)
  endif()
  add_custom_command(OUTPUT "${pipl}" "${aete}"
    COMMAND "${generator}" "${pipl}" "${aete}" ${code}
    DEPENDS "${generator}"
    COMMENT "Writing the property list and terminology of ${module}"
    VERBATIM)
  # windres reports no dependencies: name the files the .rc includes (the module's
  # terminology header and the framework's About box) so that a change rebuilds it.
  set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/${ARG_RC}" PROPERTIES
    OBJECT_DEPENDS "${pipl};${aete};${headers};${CMAKE_SOURCE_DIR}/framework/AboutBox.rc;${CMAKE_SOURCE_DIR}/framework/AboutBoxResources.h")
  # windres looks for the files an .rc names in its include folders.
  target_include_directories(${module} PRIVATE "${out}" "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
