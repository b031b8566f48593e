#pragma once
// Where a picture goes when it is shown in a window of another size: as large as fits with its
// aspect ratio kept, centred, the rest left for black bars.
//
// Present shows the back buffer so in full screen, where the window covers the desktop whatever
// size the back buffer has, and in a window that is not the back buffer's size; the GUI draws into
// the same area, so that its mouse positions are the window's less the area's corner.

namespace Platform
{
    // In window pixels, top-left origin.
    struct PresentArea
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const PresentArea& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
        bool operator!=(const PresentArea& o) const { return !(*this == o); }
    };

    // The area of a picture of pictureWidth x pictureHeight in a window of windowWidth x
    // windowHeight. A side that is zero or less gives the whole window.
    PresentArea FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);
}
