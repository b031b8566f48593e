#include "Platform/PresentArea.h"

#include <cstdint>

namespace Platform
{
    PresentArea FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight)
    {
        PresentArea area;
        area.width = windowWidth > 0 ? windowWidth : 0;
        area.height = windowHeight > 0 ? windowHeight : 0;
        if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
            return area;
        // Integer cross-multiplication: no float rounding decides which side fills the window.
        const int64_t pw = pictureWidth, ph = pictureHeight, ww = windowWidth, wh = windowHeight;
        if (ww * ph <= wh * pw)
            area.height = int((ww * ph * 2 + pw) / (pw * 2)); // the width fills; bars above and below
        else
            area.width = int((wh * pw * 2 + ph) / (ph * 2)); // the height fills; bars at the sides
        area.x = (windowWidth - area.width) / 2;
        area.y = (windowHeight - area.height) / 2;
        return area;
    }
}
