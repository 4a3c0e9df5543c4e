# The career's balance as a player meets it: the first stage of every level raced over
# seeds 1-10 with the best car a player can own by then (see bench/README.md).
if(TARGET tarn)
  add_executable(tarn_career_balance career_balance.cpp)
  target_compile_options(tarn_career_balance PRIVATE ${TARN_WARNINGS})
  target_link_libraries(tarn_career_balance PRIVATE tarn_engine)
  target_compile_definitions(tarn_career_balance PRIVATE TARN_BINARY="$<TARGET_FILE:tarn>")
  add_dependencies(tarn_career_balance tarn)
endif()
