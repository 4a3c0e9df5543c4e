# Compiles through ccache when it is installed (scripts/install-deps installs it) and
# the caller has not chosen a launcher of their own. The cache folder is ccache's own
# setting (CCACHE_DIR; the scripts keep it outside the checkout), so a fresh clone or
# a deleted build folder compiles from the cache.
#
# The precompiled headers need two relaxations of ccache's checks: the definitions a
# precompiled header was built with are not in the text ccache hashes (pch_defines),
# and the header is written moments before the files that use it (include_file_mtime,
# include_file_ctime). time_macros: nothing here uses __DATE__ or __TIME__.
find_program(CCACHE_PROGRAM ccache)
find_program(TARN_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND TARN_ENV_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TARN_ENV_PROGRAM}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()
