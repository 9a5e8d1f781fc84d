# A whole check-list run of the judge over generated contracts (see bench_judge.cpp).
add_executable(bench_judge "${CMAKE_CURRENT_LIST_DIR}/bench_judge.cpp")
target_link_libraries(bench_judge PRIVATE
    vantrel_engine vantrel_intake vantrel_docgen benchmark::benchmark_main)
