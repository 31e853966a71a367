# The room codec's decoder under libFuzzer (clang): every packet a peer could send to the room service
# or to a game. Links the codec's sources alone, nothing else. Seeds: fuzz/corpus/rooms/ (one encoded
# message of every kind, and stream records).
set(MOPO_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
add_executable(rooms_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/rooms_fuzz.cpp
  ${MOPO_ROOT}/engine/net/rooms/Messages.cpp
  ${MOPO_ROOT}/engine/net/rooms/Values.cpp
  ${MOPO_ROOT}/engine/net/rooms/Text.cpp)
target_include_directories(rooms_fuzz PRIVATE ${MOPO_ROOT})
target_compile_features(rooms_fuzz PRIVATE cxx_std_20)
target_compile_options(rooms_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(rooms_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
