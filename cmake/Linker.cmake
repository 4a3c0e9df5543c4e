# Links with lld when it is there (scripts/install-deps installs it): the test programs
# carry a few hundred MB of debug information each, which GNU ld takes about six times
# as long to write out. -DTARN_LLD=OFF keeps the compiler's default linker.
option(TARN_LLD "Link with lld when it is installed" ON)
if(TARN_LLD)
  find_program(TARN_LLD_PROGRAM ld.lld)
  if(TARN_LLD_PROGRAM)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld TARN_LINKER_LLD)
    if(TARN_LINKER_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endif()
