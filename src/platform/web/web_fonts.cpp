// SPDX-License-Identifier: MIT
// Font lookup in the browser: every face is the one font file the page ships, a subset of the
// Mincho face with the characters the game draws (printable ASCII; see CMakeLists.txt).
#include <cstring>

#include "fontconfig/fontconfig.h"

namespace {
constexpr char kFontFile[] = "/fonts/frostmere-mincho.ttf";
}  // namespace

struct FcPattern {};
struct FcCharSet {};

FcBool FcInit() {
    return FcTrue;
}

FcPattern* FcNameParse(const FcChar8*) {
    return new FcPattern;
}

FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) {
    return FcTrue;
}

void FcDefaultSubstitute(FcPattern*) {}

FcPattern* FcFontMatch(FcConfig*, FcPattern*, FcResult* result) {
    if (result) *result = FcResultMatch;
    return new FcPattern;
}

void FcPatternDestroy(FcPattern* pattern) {
    delete pattern;
}

FcResult FcPatternGetString(const FcPattern*, const char* object, int n, FcChar8** s) {
    if (n != 0 || std::strcmp(object, FC_FILE) != 0) return FcResultNoMatch;
    *s = reinterpret_cast<FcChar8*>(const_cast<char*>(kFontFile));
    return FcResultMatch;
}

FcResult FcPatternGetInteger(const FcPattern*, const char* object, int n, int* i) {
    if (n != 0 || std::strcmp(object, FC_INDEX) != 0) return FcResultNoMatch;
    *i = 0;
    return FcResultMatch;
}

FcResult FcPatternGetCharSet(const FcPattern*, const char* object, int n, FcCharSet** c) {
    static FcCharSet shipped;
    if (n != 0 || std::strcmp(object, FC_CHARSET) != 0) return FcResultNoMatch;
    *c = &shipped;
    return FcResultMatch;
}

// The subset holds no kana: asked for a Japanese face, the lookup falls back to this one as it
// does on a desktop without one.
FcBool FcCharSetHasChar(const FcCharSet*, FcChar32 c) {
    return c >= 0x20 && c < 0x7f ? FcTrue : FcFalse;
}
