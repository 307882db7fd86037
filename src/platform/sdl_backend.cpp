// Placeholder until the SDL backend lands: runs the headless kit.
#include "backend.h"

std::unique_ptr<Backend> MakeSdlBackend() { return MakeHeadlessBackend(); }
