#pragma once
// What the window system lets the program do with its own top-level windows.

// True under a Wayland compositor. It places every top-level window itself:
// a move is refused and a window's position reads (0,0). It takes a window's
// mask only as the region that receives input, so what must be see-through
// needs an alpha channel there.
bool CompositorPlacesWindows();
