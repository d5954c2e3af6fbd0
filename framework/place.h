// place(): a control's position and size in one call, as a window's
// constructor paints its controls.
#pragma once

#include "host/controls.h"

namespace framework {

inline void place(host::Control& c, int x, int y, int width, int height) {
    c.X = x;
    c.Y = y;
    c.Width = width;
    c.Height = height;
}

}  // namespace framework
