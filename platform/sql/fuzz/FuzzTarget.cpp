// libFuzzer entry point for the SQL front end (fuzz preset, clang).
#include "platform/sql/fuzz/FuzzOne.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sql::fuzz::fuzzOne(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
