# What makes the build cheaper without changing what it builds: precompiled headers and a faster linker.
#
# Nearly every translation unit includes nlohmann/json (through the runtime's headers), the tests GoogleTest and the
# backend GTK and WebKit: parsing those is several seconds of every compile. rt_precompile(<target> <set>...)
# parses them once per target; sets: json (with the standard headers most files use), gtest, gtk (GTK and WebKit;
# never X11, whose macros clash with C++ names). RT_PCH off (the including build's switch) compiles without, which
# is how to find a file that forgot an include the precompiled header gave it.
function(rt_precompile target)
  if(NOT RT_PCH)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    if(set STREQUAL "json")
      list(APPEND headers <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <utility>
           <variant> <vector> <nlohmann/json.hpp>)
    elseif(set STREQUAL "gtest")
      list(APPEND headers <gtest/gtest.h>)
    elseif(set STREQUAL "gtk")
      list(APPEND headers <gtk/gtk.h> <webkit2/webkit2.h>)
    else()
      message(FATAL_ERROR "rt_precompile: unknown header set ${set}")
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# lld links the large instrumented test programs in a fraction of the time of the default linker.
find_program(RT_LLD ld.lld)
if(RT_LLD)
  add_link_options(-fuse-ld=lld)
endif()
