// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_renderer_choice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/web/web_frame.h"

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
std::string g_in_use;                     // set while a window's renderer lives

bool HasRenderDriver(const char* name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0)
            return true;
    }
    return false;
}

// GL_RENDERER of a context on a hidden 1 x 1 window: far cheaper than making SDL's renderer.
std::string GlRendererName() {
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return "";
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(w)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* s = get ? get(kGlRenderer) : nullptr;
        if (s) name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(w);
    return name;
}

// The probe runs in a child process while this one starts SDL: a CPU rasteriser loaded here
// only to be asked its name would stay mapped (some 60 MB) and keep its threads.
struct Probe {
    pid_t pid = -1;
    int fd = -1;
};
Probe g_probe;

bool AutoChoice() {
    const char* forced = std::getenv("FROSTMERE_RENDERER");
    const char* sdl = std::getenv("SDL_RENDER_DRIVER");
    const char* video = std::getenv("SDL_VIDEODRIVER");
    return !(forced && *forced) && !(sdl && *sdl) && !(video && std::strcmp(video, "dummy") == 0);
}

// What the child found: its GL_RENDERER, or "" when it made no context in time.
std::string ProbeAnswer() {
    if (g_probe.pid < 0) return "";
    std::string answer;
    pollfd p{g_probe.fd, POLLIN, 0};
    char buf[256];
    // A healthy probe answers in a fraction of a second; a stuck driver is not waited for.
    for (int waited = 0; waited < 3000 && answer.size() < sizeof buf; waited += 100) {
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(g_probe.fd, buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
    }
    close(g_probe.fd);
    kill(g_probe.pid, SIGKILL);
    waitpid(g_probe.pid, nullptr, 0);
    g_probe = {};
    return answer;
}

bool IsCpuRasteriser(const std::string& gl) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace

bool HasGpuDevice(const std::string& dev) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Mesa's and the open drivers' nodes, then the vendors' own (NVIDIA, WSL, Mali, Vivante).
    for (fs::directory_iterator it(dev + "/dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    for (const char* node : {"nvidiactl", "dxg", "mali0", "galcore"})
        if (fs::exists(dev + "/" + node, ec)) return true;
    return false;
}

void StartRendererProbe() {
    if (web::kPage) return;  // a page has no processes to fork; its script chose already
    if (g_probe.pid >= 0 || !AutoChoice() || !HasGpuDevice("/dev")) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string name;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) name = GlRendererName();
        if (!name.empty() && write(fds[1], name.data(), name.size()) < 0) _exit(1);
        _exit(0);  // nothing of this process's own is flushed or torn down
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    g_probe = {pid, fds[0]};
}

RendererChoice ChooseRenderer() {
    const bool probed = g_probe.pid >= 0;
    const std::string probe_answer = probed ? ProbeAnswer() : "";
    const char* forced = std::getenv("FROSTMERE_RENDERER");
    const std::string f = forced ? forced : "";
    if (f == "software") return {true, "FROSTMERE_RENDERER=software"};
    if (f == "gpu") return {false, "FROSTMERE_RENDERER=gpu"};
    if (const char* sdl = std::getenv("SDL_RENDER_DRIVER"); sdl && *sdl)
        return {std::strcmp(sdl, "software") == 0, std::string("SDL_RENDER_DRIVER=") + sdl};
    // The page's script sets FROSTMERE_RENDERER=gpu where WebGL runs on a GPU; without one, the
    // browser's software GL reading the canvas back costs far more than the compositor's frame
    // put on a 2D canvas.
    if (web::kPage) return {true, "a 2D canvas: no WebGL on a GPU"};
    if (!HasRenderDriver("opengl") && !HasRenderDriver("opengles2"))
        return {true, "no accelerated renderer"};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) return {true, "dummy video driver"};
    // Without a GPU OpenGL can only be a CPU rasteriser: no need to ask it (a tenth of a second).
    if (!HasGpuDevice("/dev")) return {true, "no GPU device in /dev"};
    const std::string gl = probed ? probe_answer : GlRendererName();
    if (gl.empty()) return {true, "no OpenGL context"};
    if (IsCpuRasteriser(gl)) return {true, "OpenGL here is " + gl};
    return {false, "OpenGL here is " + gl};
}

SDL_Renderer* CreateChosenRenderer(SDL_Window* window, const RendererChoice& choice, bool vsync,
                                   std::string* description) {
    SDL_Renderer* r = nullptr;
    const Uint32 vsync_flag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!choice.software)
        r = SDL_CreateRenderer(window, -1,
                               SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync_flag);
    if (!r) {
        // Presents as plain X11 or Wayland images, not through a hidden OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0) {
        *description = std::string(info.name) + " (" + choice.why + ")";
        g_in_use = *description;
    }
    return r;
}

void ForgetRendererInUse() {
    g_in_use.clear();
}

std::string DescribeRenderer() {
    if (!g_in_use.empty()) return g_in_use;
    const bool was_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!was_up && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("none (no display: ") + SDL_GetError() + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string video = driver ? driver : "?";
    const RendererChoice choice = ChooseRenderer();
    if (!was_up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return std::string(choice.software ? "software" : "opengl") + " (" + choice.why +
           "), video driver " + video;
}
