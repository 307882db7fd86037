// SPDX-License-Identifier: MIT
// The window's process touches some 30 MB in its first tenth of a second (pictures, canvases,
// textures, file buffers). In 4 KB pages that is thousands of page faults, each costing more
// than the bytes it maps on a virtual machine; in 2 MB pages it is a few dozen.
#pragma once

// Large blocks come from one heap that keeps freed memory for the next block, and that heap
// asks the kernel for huge pages where it allows them on request. Call once, early, before
// other threads start. Nothing changes where the system has no such pages.
void UseLargePages();
