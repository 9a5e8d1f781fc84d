# Build settings shared by every target of the project, carried by one INTERFACE target.
add_library(vantrel_common INTERFACE)
target_compile_features(vantrel_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

if(MSVC)
    target_compile_options(vantrel_common INTERFACE /W4 /utf-8 /permissive- /Zc:__cplusplus)
    if(VANTREL_WERROR)
        target_compile_options(vantrel_common INTERFACE /WX)
    endif()
else()
    target_compile_options(vantrel_common INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor)
    if(VANTREL_WERROR)
        target_compile_options(vantrel_common INTERFACE -Werror)
    endif()
endif()

if(VANTREL_SANITIZE)
    if(MSVC)
        target_compile_options(vantrel_common INTERFACE /fsanitize=address)
    else()
        target_compile_options(vantrel_common INTERFACE
            -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(vantrel_common INTERFACE -fsanitize=address,undefined)
    endif()
endif()
