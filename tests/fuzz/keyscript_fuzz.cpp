// SPDX-License-Identifier: MIT
// The --keys script parser: any text is either a script or one line saying why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!headless::LoadKeyScript(text, &error) && error.empty()) std::abort();
    headless::Reset();
    return 0;
}
