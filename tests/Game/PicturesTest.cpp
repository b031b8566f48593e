// Telling the full-screen pictures from each other and from play, on frames painted the way
// content/GUI/pictures.json paints the pictures: each from its top colour down to its bottom one.

#include "Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using namespace GameTest;

    // A new Picture has to be added here and to kEdges, or the test does not cover it.
    constexpr Picture kAll[] = {Picture::SchoolLogo, Picture::TeamLogo, Picture::Loading, Picture::Menu,
                                Picture::Controls, Picture::Win, Picture::Lose};

    // Fills a frame row by row, three bytes to a pixel, with one colour across each row. Equal top
    // and bottom colours give a flat frame.
    Frame Painted(int width, int height, Colour top, Colour bottom)
    {
        Frame frame;
        frame.width = width;
        frame.height = height;
        frame.rgb.resize(static_cast<size_t>(width * height * 3));
        for (int y = 0; y < height; ++y)
        {
            // Dividing by height - 1 makes the last row exactly the bottom colour, so height must
            // be at least 2. For Win at 720 rows, green starts at 90 and is 60 at row 360: t is
            // just over 0.5, and the step of -30.04 is cut to -30.
            const float t = static_cast<float>(y) / static_cast<float>(height - 1);
            const int c[3] = {top.r + static_cast<int>(t * static_cast<float>(bottom.r - top.r)),
                              top.g + static_cast<int>(t * static_cast<float>(bottom.g - top.g)),
                              top.b + static_cast<int>(t * static_cast<float>(bottom.b - top.b))};
            for (int x = 0; x < width; ++x)
                for (int i = 0; i < 3; ++i)
                    frame.rgb[static_cast<size_t>((y * width + x) * 3 + i)] = static_cast<uint8_t>(c[i]);
        }
        return frame;
    }

    // The colours as content/GUI/pictures.json gives them.
    struct Edges
    {
        Picture picture;
        Colour top, bottom;
    };
    // These must stay in step with the JSON, since the frames are painted from this table but
    // judged by the file's colours. Loading and Controls show why both edges count: their bottoms
    // differ by at most 8 in a channel, their tops by 20 in blue.
    constexpr Edges kEdges[] = {{Picture::SchoolLogo, {18, 32, 74}, {4, 8, 22}}, {Picture::TeamLogo, {60, 20, 70}, {14, 4, 20}},
                                {Picture::Loading, {10, 40, 30}, {2, 10, 8}},   {Picture::Menu, {30, 70, 60}, {6, 16, 20}},
                                {Picture::Controls, {20, 30, 50}, {6, 8, 16}},  {Picture::Win, {30, 90, 40}, {8, 30, 10}},
                                {Picture::Lose, {90, 20, 20}, {24, 4, 6}}};
}

TEST(GamePictures, EachPictureIsToldByItsEdgesAndAFlatFrameIsNone)
{
    // A std::string cannot be built from a null pointer, so the variable is checked before
    // Pictures takes it.
    const char* source = std::getenv("THISTLEWICK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const Pictures pictures(source);
    ASSERT_TRUE(pictures.Error().empty()) << pictures.Error();

    // Each painted picture is asked about as all seven, so a false match fails as surely as a
    // missed one. The second size checks that the strips scale with the frame.
    for (const Edges& edges : kEdges)
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{640, 360}})
        {
            const Frame frame = Painted(width, height, edges.top, edges.bottom);
            for (Picture other : kAll)
                EXPECT_EQ(pictures.Shows(frame, other), other == edges.picture)
                    << FileOf(edges.picture) << " painted at " << width << " x " << height << ", asked for " << FileOf(other);
        }

    // Play looking down at the plaza's floor: flat, near the win screen's top colour all over.
    const Frame floor = Painted(1280, 720, {24, 80, 48}, {24, 80, 48});
    // Against Win, the top is off by only 6, 10 and 8, but the bottom by 16, 50 and 38, so the
    // bottom strip has to reject it.
    for (Picture picture : kAll)
        EXPECT_FALSE(pictures.Shows(floor, picture)) << FileOf(picture) << " seen in a flat frame";
    EXPECT_FALSE(pictures.Shows(Frame(), Picture::Win));
}
