// The stand-in host's colour conversions: known colours in every space and round trips.
#include <gtest/gtest.h>

#include "host/ColourSpaces.h"
#include "hostapi/PluginInterface.h"

namespace {

using pihost::Components;
using pihost::ConvertColour;

// Each case converts rgb from RGB into space in place and expects all four components afterwards,
// with unused ones as 0.
TEST(ColourSpaces, KnownColoursFromRGB)
{
    struct Case {
        const char* name;
        Components rgb;
        int16_t space;
        Components expected;
    };
    // In these expectations CMYK runs inverted, with 255 meaning no ink, so black gives 255 in the
    // first three and 0 in the fourth. HSB gives hue in degrees (blue is 240) with saturation and
    // brightness up to 255. Lab centres a and b on 128.
    const Case cases[] = {
        {"white to CMYK: no ink", {255, 255, 255, 0}, plugIncolorServicesCMYKSpace, {255, 255, 255, 255}},
        {"black to CMYK: all black ink", {0, 0, 0, 0}, plugIncolorServicesCMYKSpace, {255, 255, 255, 0}},
        {"red to CMYK", {255, 0, 0, 0}, plugIncolorServicesCMYKSpace, {255, 0, 0, 255}},
        {"red to HSB", {255, 0, 0, 0}, plugIncolorServicesHSBSpace, {0, 255, 255, 0}},
        {"blue to HSB", {0, 0, 255, 0}, plugIncolorServicesHSBSpace, {240, 255, 255, 0}},
        {"white to grey", {255, 255, 255, 0}, plugIncolorServicesGraySpace, {255, 0, 0, 0}},
        {"white to Lab", {255, 255, 255, 0}, plugIncolorServicesLabSpace, {255, 128, 128, 0}},
        {"black to Lab", {0, 0, 0, 0}, plugIncolorServicesLabSpace, {0, 128, 128, 0}},
        {"RGB to RGB drops the fourth", {1, 2, 3, 99}, plugIncolorServicesRGBSpace, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Components v = c.rgb;
        // ConvertColour overwrites its argument and returns whether the pair of spaces is
        // supported, so a refusal stops the case before any comparison.
        ASSERT_TRUE(ConvertColour(plugIncolorServicesRGBSpace, c.space, v));
        EXPECT_EQ(v, c.expected);
    }
}

TEST(ColourSpaces, RoundTripsStayClose)
{
    const int16_t spaces[] = {plugIncolorServicesHSBSpace, plugIncolorServicesCMYKSpace,
                              plugIncolorServicesLabSpace};
    for (int16_t space : spaces) {
        // 8-bit Lab steps are coarse where an sRGB channel is near 0 (the curve is steep).
        const int tolerance = space == plugIncolorServicesLabSpace ? 18 : 3;
        // Steps of 51 reach 0, 51, ..., 255. That is six values a channel and 216 colours for each
        // space, the extremes included.
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51) {
                    Components v{int16_t(r), int16_t(g), int16_t(b), 0};
                    ASSERT_TRUE(ConvertColour(plugIncolorServicesRGBSpace, space, v));
                    // Converting back in the same buffer makes the check a full round trip, and
                    // each channel may drift by the tolerance only.
                    ASSERT_TRUE(ConvertColour(space, plugIncolorServicesRGBSpace, v));
                    EXPECT_NEAR(v[0], r, tolerance) << "space " << space << " rgb " << r << "," << g << "," << b;
                    EXPECT_NEAR(v[1], g, tolerance);
                    EXPECT_NEAR(v[2], b, tolerance);
                }
    }
}

TEST(ColourSpaces, UnsupportedSpacesAreRefused)
{
    Components v{1, 2, 3, 0};
    // HSL as source, XYZ as target and the raw value 42 as source are each refused with false.
    EXPECT_FALSE(ConvertColour(plugIncolorServicesHSLSpace, plugIncolorServicesRGBSpace, v));
    EXPECT_FALSE(ConvertColour(plugIncolorServicesRGBSpace, plugIncolorServicesXYZSpace, v));
    EXPECT_FALSE(ConvertColour(42, plugIncolorServicesRGBSpace, v));
}

} // namespace
