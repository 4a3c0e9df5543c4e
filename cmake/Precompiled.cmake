# Precompiled headers: two of them per build, each compiled once and reused by every
# target of its family, so the heavy headers (nlohmann/json, Bullet, GoogleTest, the
# engine's core) are parsed twice per preset instead of once per source file.
#
#   cmake/pch/Engine.h  owned by tarn_engine, reused by every other target
#   cmake/pch/Tests.h   owned by tarn_test_support, reused by the targets linking it
#
# Reuse needs the same compiler flags on both sides: the presets set their flags for
# the whole build and every target takes TARN_WARNINGS, so what differs per target is
# a few definitions, which GCC accepts as long as the owner's are there too (keep
# definitions off the owners). A header that does not fit fails the dev build through
# -Winvalid-pch, rather than quietly costing the time back.
#
# Include this file before the first target; tarn_precompile_headers() runs once,
# after every target exists, so that targets added in any folder later on (a test
# folder, a benchmark part) join their family by themselves.

option(TARN_PCH "Precompile the heavy headers (off: every file parses what it includes)" ON)

if(TARN_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # A timestamp in clang's precompiled header would make each rebuild of it a new
  # input for every file that uses it, and ccache would miss them all. Set here, before
  # any target exists, so that every target gets it.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# Every target defined in `dir` and the folders below it.
function(tarn_targets_below out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tarn_targets_below(below ${sub})
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarn_precompile_headers)
  if(NOT TARN_PCH)
    return()
  endif()
  set(engine_owner tarn_engine)
  target_precompile_headers(${engine_owner} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Engine.h)
  set(test_owner "")
  if(TARGET tarn_test_support)
    set(test_owner tarn_test_support)
    target_precompile_headers(${test_owner} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Tests.h)
    # The tests' warnings: -Wpedantic changes what GCC predefines (__cpp_runtime_arrays),
    # and a header precompiled without it fits none of the tests.
    target_compile_options(${test_owner} PRIVATE ${TARN_WARNINGS})
  endif()

  tarn_targets_below(targets ${CMAKE_SOURCE_DIR})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$"
       OR target STREQUAL engine_owner OR target STREQUAL test_owner)
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()  # a target that chose its own
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(test_owner AND links AND test_owner IN_LIST links)
      target_precompile_headers(${target} REUSE_FROM ${test_owner})
    else()
      target_precompile_headers(${target} REUSE_FROM ${engine_owner})
    endif()
  endforeach()
endfunction()
