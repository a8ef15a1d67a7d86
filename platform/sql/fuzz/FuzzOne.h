#pragma once
// One fuzz input through the whole front end. Shared by the libFuzzer entry point and the
// deterministic mutation run of the test suite.

#include <string_view>

namespace sql::fuzz {

// Lexes, lists parameters and translates `text` against a fixed catalogue. Returns normally for
// a translation or a clean SqlError; anything else (another exception, a broken invariant of
// the output) aborts the process, which is what a fuzzer reports.
void fuzzOne(std::string_view text);

} // namespace sql::fuzz
