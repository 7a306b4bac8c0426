# korvane_add_plugin(NAME SOURCES... LIBS ... [RC file] [GENERIC_DIALOG]) builds a filter
# module: a .8bf on Windows (PluginMain exported unmangled, runtime linked statically so the
# module needs no mingw DLLs) and a .so without the lib prefix on Linux. GENERIC_DIALOG
# also exports the framework's generic dialog procedure where there is one.
function(korvane_add_plugin name)
  cmake_parse_arguments(ARG "GENERIC_DIALOG" "RC" "SOURCES;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(WIN32 AND ARG_RC)
    list(APPEND sources ${ARG_RC})
  endif()
  add_library(${name} MODULE ${sources})
  # The framework's per-module objects (its load notification) go into the module itself.
  target_link_libraries(${name} PRIVATE framework_module ${ARG_LIBS})
  if(ARG_GENERIC_DIALOG AND TARGET framework_generic_dialog)
    target_link_libraries(${name} PRIVATE framework_generic_dialog)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "")
  # PluginMain lives in the framework library and nothing in the module calls it. On 32-bit
  # Windows the symbol of a C function carries a leading underscore (the export does not).
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${name} PRIVATE -Wl,--undefined=_PluginMain)
  else()
    target_link_options(${name} PRIVATE -Wl,--undefined=PluginMain)
  endif()
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".8bf")
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
