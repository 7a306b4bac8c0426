/*
 * Converts one colour between the host's colour spaces by decoding the source components into an
 * 8-bit RGB triple and encoding that triple into the result space. Each From function clamps its
 * inputs and yields channels in 0..255. Each To function builds all four components and leaves the
 * fourth at zero, except for CMYK. ConvertColour picks both halves by space number, and the
 * helpers share no state.
 */
#include "ColourSpaces.h"

#include <algorithm>
#include <cmath>

#include "hostapi/PluginInterface.h"

namespace pihost {
namespace {

struct Rgb {
    int r, g, b;
};

// The double overload rounds to the nearest integer before clamping, so 254.6 gives 255; the int
// overload only clamps.
int Clamp255(double v) { return std::clamp(int(std::lround(v)), 0, 255); }
int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Grey: the Rec. 601 luma weights, rounded.
Rgb FromGrey(const Components& c) { int g = Clamp255(int(c[0])); return {g, g, g}; }
// The +500 rounds the thousandths to the nearest whole value: pure red gives (76245 + 500) / 1000
// = 76, and white gives 255.
int ToGrey(Rgb rgb) { return (299 * rgb.r + 587 * rgb.g + 114 * rgb.b + 500) / 1000; }

// CMYK: naive complement with grey component replacement; bytes hold 255 - ink.
Rgb FromCmyk(const Components& c)
{
    // k is the ink amount, so a stored 128 gives k = 127 and each channel is scaled by 128/255: a
    // stored 255 becomes (255 * 128 + 127) / 255 = 128.
    const int k = 255 - Clamp255(int(c[3]));
    auto channel = [k](int stored) { return ((Clamp255(stored)) * (255 - k) + 127) / 255; };
    return {channel(c[0]), channel(c[1]), channel(c[2])};
}
Components ToCmyk(Rgb rgb)
{
    const int k = 255 - std::max({rgb.r, rgb.g, rgb.b});
    // Black (k = 255) would divide by zero, so it takes no coloured ink. Red (255, 0, 0) gives k =
    // 0 and inks 0, 255 and 255, stored as {255, 0, 0, 255}.
    auto ink = [k](int v) { return k == 255 ? 0 : ((255 - v - k) * 255 + (255 - k) / 2) / (255 - k); };
    return {int16_t(255 - ink(rgb.r)), int16_t(255 - ink(rgb.g)), int16_t(255 - ink(rgb.b)),
            int16_t(255 - k)};
}

// HSB: the usual hexcone model.
Rgb FromHsb(const Components& c)
{
    // The double fmod folds negative hues into 0..360, so -30 becomes 330 and lands in sector 5
    // with f = 0.5.
    const double h = std::fmod(std::fmod(double(c[0]), 360.0) + 360.0, 360.0) / 60.0;
    const double s = Clamp255(int(c[1])) / 255.0;
    const double v = Clamp255(int(c[2])) / 255.0;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return {Clamp255(r * 255), Clamp255(g * 255), Clamp255(b * 255)};
}
Components ToHsb(Rgb rgb)
{
    const int maxV = std::max({rgb.r, rgb.g, rgb.b});
    const int minV = std::min({rgb.r, rgb.g, rgb.b});
    const int delta = maxV - minV;
    double h = 0;
    if (delta != 0) {
        if (maxV == rgb.r)
            h = 60.0 * std::fmod(double(rgb.g - rgb.b) / delta + 6.0, 6.0);
        else if (maxV == rgb.g)
            h = 60.0 * (double(rgb.b - rgb.r) / delta + 2.0);
        else
            h = 60.0 * (double(rgb.r - rgb.g) / delta + 4.0);
    }
    const int s = maxV == 0 ? 0 : Clamp255(delta * 255.0 / maxV);
    // Hues that round up to 360 wrap: (255, 0, 1) gives 359.76, lround makes that 360, and % 360
    // turns it into 0.
    return {int16_t(int(std::lround(h)) % 360), int16_t(s), int16_t(maxV), 0};
}

// Lab: sRGB with the D65 white point.
double ToLinear(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
int FromLinear(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return Clamp255(255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055));
}
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;
// Below the threshold the cube root gives way to its linear segment, and LabFInverse undoes the
// same two pieces, so FromLab inverts ToLab up to rounding.
double LabF(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }
double LabFInverse(double f) { return f * f * f > 216.0 / 24389 ? f * f * f : (116 * f - 16) * 27 / 24389; }

Components ToLab(Rgb rgb)
{
    const double r = ToLinear(rgb.r), g = ToLinear(rgb.g), b = ToLinear(rgb.b);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhiteX;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kWhiteY;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhiteZ;
    const double L = 116 * LabF(y) - 16;
    const double a = 500 * (LabF(x) - LabF(y));
    const double bb = 200 * (LabF(y) - LabF(z));
    // L of 100 (white) maps to 255. After the offset, a and b are clamped to -128..127, so very
    // saturated colours lose their extreme a or b.
    return {int16_t(Clamp255(L * 255 / 100)), int16_t(Clamp255(a + 128)), int16_t(Clamp255(bb + 128)), 0};
}
Rgb FromLab(const Components& c)
{
    const double L = Clamp255(int(c[0])) * 100.0 / 255;
    const double a = Clamp255(int(c[1])) - 128.0, b = Clamp255(int(c[2])) - 128.0;
    const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double x = LabFInverse(fx) * kWhiteX, y = LabFInverse(fy) * kWhiteY, z = LabFInverse(fz) * kWhiteZ;
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {FromLinear(r), FromLinear(g), FromLinear(bl)};
}

} // namespace

bool ConvertColour(int16_t sourceSpace, int16_t resultSpace, Components& c)
{
    Rgb rgb;
    // An unknown space in either position returns false before c is written, so the caller's
    // components stay as they were.
    switch (sourceSpace) {
    case plugIncolorServicesRGBSpace: rgb = {Clamp255(int(c[0])), Clamp255(int(c[1])), Clamp255(int(c[2]))}; break;
    case plugIncolorServicesHSBSpace: rgb = FromHsb(c); break;
    case plugIncolorServicesCMYKSpace: rgb = FromCmyk(c); break;
    case plugIncolorServicesLabSpace: rgb = FromLab(c); break;
    case plugIncolorServicesGraySpace: rgb = FromGrey(c); break;
    default: return false;
    }
    switch (resultSpace) {
    // Even a conversion within one space goes through RGB, so RGB to RGB clamps the components and
    // HSB to HSB can shift them by rounding.
    case plugIncolorServicesRGBSpace: c = {int16_t(rgb.r), int16_t(rgb.g), int16_t(rgb.b), 0}; break;
    case plugIncolorServicesHSBSpace: c = ToHsb(rgb); break;
    case plugIncolorServicesCMYKSpace: c = ToCmyk(rgb); break;
    case plugIncolorServicesLabSpace: c = ToLab(rgb); break;
    case plugIncolorServicesGraySpace: c = {int16_t(ToGrey(rgb)), 0, 0, 0}; break;
    default: return false;
    }
    return true;
}

} // namespace pihost
