# The fuzz build (scripts/fuzz.sh): the core library and the fuzz targets of its readers
# alone, all of it compiled for libFuzzer with clang's address and undefined-behaviour
# checks. Included from the top-level file in a build folder of its own.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUORVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
# Any report of a check stops the run, as a crash does. The check of calls through
# function pointers is left out: clang 14 cannot compile it into coroutines.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
find_package(Qt6 REQUIRED COMPONENTS Core Network)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
add_subdirectory(src)
add_subdirectory(fuzz)
