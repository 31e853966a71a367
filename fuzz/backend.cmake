# The back-end fuzz harness: the server's JSON handlers and the client's reply parsers, built from the
# back-end sources directly so they carry the fuzzer's instrumentation. Links SQLite, libpq, OpenSSL and
# nlohmann-json (cpp-httplib's server is not part of it).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MOPO_FUZZ_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(MOPO_FUZZ_LIBPQ REQUIRED IMPORTED_TARGET libpq)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

get_filename_component(MOPO_FUZZ_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(GLOB MOPO_FUZZ_BACKEND_SOURCES ${MOPO_FUZZ_ROOT}/services/backend/*.cpp)
list(FILTER MOPO_FUZZ_BACKEND_SOURCES EXCLUDE REGEX "(HttpServer|EmbeddedBackend)\\.cpp$")
add_executable(backend_fuzz ${CMAKE_CURRENT_LIST_DIR}/backend_fuzz.cpp ${MOPO_FUZZ_BACKEND_SOURCES})
target_include_directories(backend_fuzz PRIVATE ${MOPO_FUZZ_ROOT})
target_compile_features(backend_fuzz PRIVATE cxx_std_20)
target_compile_options(backend_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(backend_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(backend_fuzz PRIVATE PkgConfig::MOPO_FUZZ_SQLITE PkgConfig::MOPO_FUZZ_LIBPQ OpenSSL::Crypto
  nlohmann_json::nlohmann_json Threads::Threads)
