# The results pane: rebuild of a 50-card pane with alerts, and a sample toggle (see
# bench_results.cpp).
if(TARGET vantrel_ui)
    add_executable(bench_results "${CMAKE_CURRENT_LIST_DIR}/bench_results.cpp")
    target_link_libraries(bench_results PRIVATE vantrel_ui)
endif()
