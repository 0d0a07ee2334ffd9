// The registry file's parser on any text: reading what it writes gives the same tree, and
// writing that again gives the same text.
#include "registry_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace winapi_detail;
    std::string text(reinterpret_cast<const char*>(data), size);
    RegDocument first, second;
    ParseReport report;
    parseRegistry(text, &first, &report);
    std::string written = writeRegistry(first);
    parseRegistry(written, &second, &report);
    if (!sameRegistry(first, second)) std::abort();
    if (writeRegistry(second) != written) std::abort();
    return 0;
}
