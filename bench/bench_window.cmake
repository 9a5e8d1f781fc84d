# The review window opening the generated contract (see bench_window.cpp).
if(TARGET vantrel_ui)
    add_executable(bench_window "${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp")
    target_link_libraries(bench_window PRIVATE vantrel_ui vantrel_docgen)
endif()
