/*
 * Computes the splash picture and the window icon pixel by pixel, without an image file. Both map
 * pixel positions into one unit frame and ask Thistle whether the plant covers that point and in
 * which colour. Colours stay floating point until Pack turns them into 32-bit pixels. In the
 * splash, later layers replace earlier ones: sky with glow, hill, thistle, and finally the title
 * from a small block font.
 */
#include "Engine/WindowPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine
{
    namespace
    {
        // Channels run from 0 to 1; nothing enforces that until Pack clamps them.
        struct Rgb
        {
            float r, g, b;
        };

        Rgb Mix(Rgb a, Rgb b, float t)
        {
            // The clamp lets callers pass a weight outside 0 to 1; the splash's glow relies on it.
            t = std::clamp(t, 0.0f, 1.0f);
            return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
        }

        uint32_t Pack(Rgb c, float alpha = 1.0f)
        {
            // Clamping keeps a channel from spilling into its neighbour's byte, and the added 0.5
            // rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. Alpha takes the top byte, then red,
            // green and blue.
            auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }

        constexpr Rgb kStem{0.24f, 0.48f, 0.23f};
        constexpr Rgb kBulb{0.31f, 0.56f, 0.27f};
        constexpr Rgb kBulbDark{0.17f, 0.35f, 0.16f};
        constexpr Rgb kTuftInner{0.55f, 0.18f, 0.62f};
        constexpr Rgb kTuftOuter{0.86f, 0.47f, 0.93f};

        // The thistle drawn in a unit frame: u across (-1..1), v down (-1 top .. 1 bottom).
        // Returns false where the thistle is not; its colour otherwise.
        bool Thistle(float u, float v, Rgb& out)
        {
            // Purple tuft: spikes fanning upwards from the top of the bulb.
            const float tu = u, tv = v + 0.22f;
            // Distance from the tuft's centre at (0, -0.22).
            const float tr = std::sqrt(tu * tu + tv * tv);
            // Keeps the part above the centre and a thin strip below it. The centre point itself
            // is left to the bulb, which covers it: (-0.22 + 0.02) / 0.25 = -0.8, inside the
            // ellipse.
            if (tv < 0.05f && tr > 0.0f)
            {
                const float angle = std::atan2(tv, tu);
                // The edge swings between 0.42 and 0.58 from the centre, with one spike every 180
                // / 11, or about 16, degrees. Raising either number means widening the box
                // constants below.
                const float reach = 0.42f + 0.16f * std::fabs(std::sin(angle * 11.0f));
                if (tr < reach)
                {
                    // The weight is 0 at the centre and 1 at the edge, so the tips are the palest
                    // part.
                    out = Mix(kTuftInner, kTuftOuter, tr / reach);
                    return true;
                }
            }
            // Bulb: an egg of green scales.
            const float bu = u / 0.30f, bv = (v + 0.02f) / 0.25f;
            // The ellipse spans v from -0.27 to 0.23. The tuft is tested earlier, so it wins where
            // the two overlap.
            if (bu * bu + bv * bv < 1.0f)
            {
                // Two diagonal waves crossing each other give a diamond pattern; where their
                // product exceeds 0.3 the green is darkened.
                const float scales = std::sin(u * 40.0f + v * 25.0f) * std::sin(u * 40.0f - v * 25.0f);
                out = Mix(kBulb, kBulbDark, scales > 0.3f ? 0.7f : 0.0f);
                return true;
            }
            // Stem down to the ground.
            if (v > 0.15f && v < 1.0f && std::fabs(u + 0.03f * std::sin(v * 6.0f)) < 0.05f)
            {
                // The stem is 0.1 wide and its middle sways by up to 0.03. It starts at 0.15,
                // inside the bulb, which reaches 0.23, so no gap shows between them.
                out = kStem;
                return true;
            }
            // Two jagged leaves.
            for (int side = -1; side <= 1; side += 2)
            {
                // Scales the leaf to a unit circle around its own centre: (-0.28, 0.63) for side
                // -1 and (0.28, 0.47) for side 1, so the right leaf sits higher.
                const float lu = (u - side * 0.28f) / 0.28f, lv = (v - 0.55f + side * 0.08f) / 0.09f;
                const float angle = std::atan2(lv, lu);
                // The radius varies from 0.75 to 1, which cuts the notches.
                const float edge = 1.0f - 0.25f * std::fabs(std::sin(angle * 5.0f));
                if (lu * lu + lv * lv < edge * edge)
                {
                    out = Mix(kStem, kBulbDark, std::fabs(lv) * 0.6f);
                    return true;
                }
            }
            return false;
        }

        // Thistle() is false outside this box: the tuft reaches at most 0.58 from its centre
        // (0, -0.22), the leaves 0.56 across and the stem ends at 1.
        constexpr float kThistleHalfWidth = 0.62f, kThistleTop = -0.85f, kThistleBottom = 1.0f;

        // A 5 × 7 block font for the letters of the title only.
        const uint8_t* Glyph(char c)
        {
            static const uint8_t T[7] = {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
            static const uint8_t H[7] = {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
            static const uint8_t I[7] = {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E};
            static const uint8_t S[7] = {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
            static const uint8_t L[7] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
            static const uint8_t E[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
            static const uint8_t W[7] = {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A};
            static const uint8_t C[7] = {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E};
            static const uint8_t K[7] = {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
            switch (c)
            {
            case 'T': return T;
            case 'H': return H;
            case 'I': return I;
            case 'S': return S;
            case 'L': return L;
            case 'E': return E;
            case 'W': return W;
            case 'C': return C;
            case 'K': return K;
            // Other characters, lower case and space included, have no glyph.
            default: return nullptr;
            }
        }

        void DrawText(Platform::Picture& picture, const char* text, int left, int top, int scale, uint32_t colour)
        {
            for (int i = 0; text[i]; ++i)
            {
                const uint8_t* rows = Glyph(text[i]);
                // Five columns and a blank one per character, so at scale 6 each letter starts 36
                // pixels after the last. A character without a glyph still takes its place, as a
                // gap.
                const int x0 = left + i * 6 * scale;
                for (int row = 0; rows && row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (rows[row] & (0x10 >> col))
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx)
                                {
                                    const int x = x0 + col * scale + dx, y = top + row * scale + dy;
                                    // Clipped pixel by pixel, so text may hang over an edge of the
                                    // picture.
                                    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
                                        picture.At(x, y) = colour;
                                }
            }
        }
    }

    Platform::Picture MakeSplashBitmap()
    {
        Platform::Picture picture(kSplashWidth, kSplashHeight);
        constexpr Rgb top{0.04f, 0.06f, 0.19f}, bottom{0.23f, 0.12f, 0.30f}, glow{0.45f, 0.25f, 0.55f};
        constexpr Rgb hill{0.06f, 0.16f, 0.10f};
        // Made while the player waits for the first window, so the costly parts are done once:
        // the hill's skyline per column, and the thistle only inside the box that holds it.
        float skyline[kSplashWidth];
        for (int x = 0; x < kSplashWidth; ++x)
        {
            const float fx = static_cast<float>(x);
            // The skyline stays within 455 ± 27, that is rows 428 to 482; rows count downwards, so
            // greater ones are hill.
            skyline[x] = 455.0f + 18.0f * std::sin(fx / 95.0f) + 9.0f * std::sin(fx / 37.0f);
        }
        for (int y = 0; y < picture.height; ++y)
        {
            const float fy = static_cast<float>(y);
            const Rgb sky = Mix(top, bottom, fy / picture.height);
            const float gy = (fy - 250.0f) / 260.0f;
            const float v = (fy - 250.0f) / 230.0f;
            // Tested once per row: only rows 55 to 479 can hold the thistle.
            const bool thistleRow = v > kThistleTop && v < kThistleBottom;
            for (int x = 0; x < picture.width; ++x)
            {
                const float fx = static_cast<float>(x);
                const float gx = (fx - 400.0f) / 300.0f;
                // The glow is 0.6 strong at (400, 250) and fades to 0 on an ellipse with radii 300
                // and 260. Beyond it the weight is negative and Mix leaves the sky as it is.
                Rgb c = Mix(sky, glow, 0.6f * (1.0f - std::sqrt(gx * gx + gy * gy)));
                if (fy > skyline[x])
                    c = hill;
                // The same divisor as for v keeps the plant's proportions.
                const float u = (fx - 400.0f) / 230.0f;
                Rgb t;
                if (thistleRow && std::fabs(u) < kThistleHalfWidth && Thistle(u, v, t))
                    c = t;
                picture.At(x, y) = Pack(c);
            }
        }
        const char* title = "THISTLEWICK";
        // Eleven letters of 36 pixels make 396, less the last letter's blank column of 6: 390. The
        // 11 has to follow the title's length, or the text is no longer centred.
        constexpr int scale = 6, width = 11 * 6 * scale - scale;
        // The dark copy goes first, 3 pixels right and down, so that the light one covers it and
        // leaves a shadow.
        DrawText(picture, title, (kSplashWidth - width) / 2 + 3, 513, scale, Pack({0.02f, 0.02f, 0.05f}));
        DrawText(picture, title, (kSplashWidth - width) / 2, 510, scale, Pack({0.91f, 0.87f, 0.96f}));
        return picture;
    }

    Platform::Picture MakeIcon()
    {
        Platform::Picture picture(64, 64, 0);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                Rgb c;
                // Subtracting 31.5, the middle of 64 columns, makes u symmetric, about -0.98 to
                // 0.98; v runs from about -0.72 to 1.03. Pixels off the plant keep the picture's
                // initial 0, alpha included.
                if (Thistle((x - 31.5f) / 32.0f, (y - 26.0f) / 36.0f, c))
                    picture.At(x, y) = Pack(c);
            }
        return picture;
    }
}
