// SPDX-License-Identifier: MIT
// Which SDL renderer draws the game. A CPU rasteriser behind OpenGL (Mesa's llvmpipe, softpipe,
// swrast) costs several times the CPU of SDL's own software renderer and presents through a
// hidden texture; there the software renderer presents plain framebuffer images instead. On a
// real GPU the accelerated renderer stays. FROSTMERE_RENDERER=software|gpu overrides the
// choice, and SDL_RENDER_DRIVER, when set, is obeyed as SDL obeys it.
#pragma once

#include <SDL2/SDL.h>

#include <string>

struct RendererChoice {
    bool software = false;
    std::string why;  // what decided it, for the trace and the verbose version
};

// Whether dev (the system's /dev) holds a GPU's device node; OpenGL without one is a CPU
// rasteriser, so the probe below is skipped.
bool HasGpuDevice(const std::string& dev);

// Starts finding out what OpenGL is here, in a child process, when the choice is left to us.
// Call before SDL_Init: the child makes its own connection to the display.
void StartRendererProbe();

// Decides after SDL_Init(SDL_INIT_VIDEO) and before the window is made (the decision sets the
// framebuffer hint that the window's surface follows).
RendererChoice ChooseRenderer();

// The chosen renderer for the window; the software one when the accelerated one cannot be had.
// *description says what runs, e.g. "software (OpenGL here is llvmpipe (LLVM 15.0.6))".
SDL_Renderer* CreateChosenRenderer(SDL_Window* window, const RendererChoice& choice, bool vsync,
                                   std::string* description);

// The window's renderer is gone.
void ForgetRendererInUse();

// What a window would be drawn with on this machine, for `--version --verbose`: the renderer
// in use while the kit runs, otherwise a probe of the display (or why there is none).
std::string DescribeRenderer();
