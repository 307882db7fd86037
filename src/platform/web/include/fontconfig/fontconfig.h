// SPDX-License-Identifier: MIT
// What the game's text code asks of fontconfig, answered in the browser, where there is no
// fontconfig and no font but the one the page ships (web_fonts.cpp). Same names and types as
// the real header, so the desktop text code builds unchanged.
#pragma once

#include <cstdint>

using FcChar8 = unsigned char;
using FcChar32 = uint32_t;
using FcBool = int;
constexpr FcBool FcFalse = 0;
constexpr FcBool FcTrue = 1;

enum FcResult { FcResultMatch, FcResultNoMatch, FcResultTypeMismatch, FcResultNoId };
enum FcMatchKind { FcMatchPattern, FcMatchFont, FcMatchScan };

struct FcPattern;
struct FcCharSet;
struct FcConfig;

#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_CHARSET "charset"

FcBool FcInit();
FcPattern* FcNameParse(const FcChar8* name);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* pattern);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);
void FcPatternDestroy(FcPattern* pattern);
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** s);
FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* i);
FcResult FcPatternGetCharSet(const FcPattern* pattern, const char* object, int n, FcCharSet** c);
FcBool FcCharSetHasChar(const FcCharSet* set, FcChar32 c);
