// SPDX-License-Identifier: MIT
// The verifier is built without SDL: these stand in for the SDL backend's entry points, so the
// linker takes none of its objects from the kit library (a duplicate definition would say so).
#include "platform/backend.h"

std::unique_ptr<Backend> MakeSdlBackend() {
    return MakeHeadlessBackend();
}

std::string DescribeRenderer() {
    return "none (built without SDL)";
}
