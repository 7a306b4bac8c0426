/*
 * Implements the CPSFilter base that every filter step goes through. Dispatch routes the host's
 * selector to one virtual step, and the helpers read and write the FilterRecord the host passed
 * in. Image requests set the planes and rectangles, then call advanceState; the views then wrap
 * the buffers the host delivered. Colour requests build a zeroed ColorServicesInfo and go through
 * CallColorServices, with an RGB pass-through when the host cannot convert. Apart from
 * HandleServices and HostWindow, the helpers dereference filterRecord unchecked, so it must be set
 * before they are called.
 */
#include "PSFilter.h"

#include <cstring>

#include "AboutBoxResources.h"

// Only the pointers are stored, so each string must outlive the filter; the notice and addresses
// are the shared constants from AboutBoxResources.
void CPSFilter::SetIdentity(const char* product, const char* version)
{
    productName = product;
    versionText = version;
    legalNotice = kMakerLegalNotice;
    storeAddress = kMakerStoreAddress;
    homeAddress = kMakerHomeAddress;
}

OSErr CPSFilter::DoContinue()
{
    // Empty rectangles, as in ReleaseImage, ask the host for no further data in the continue step.
    filterRecord->inRect = Rect{0, 0, 0, 0};
    filterRecord->outRect = Rect{0, 0, 0, 0};
    return noErr;
}

OSErr CPSFilter::Dispatch(int16_t selector)
{
    switch (selector) {
    case filterSelectorAbout: return DoAbout();
    case filterSelectorParameters: return DoParameters();
    case filterSelectorPrepare: return DoPrepare();
    case filterSelectorStart: return DoStart();
    case filterSelectorContinue: return DoContinue();
    case filterSelectorFinish: return DoFinish();
    // An unknown selector runs no step and is reported as a parameter error.
    default: return filterBadParameters;
    }
}

int16_t CPSFilter::ChannelCount() const
{
    // Filter cases above 2 count outLayerPlanes; cases 1 and 2 count the image's planes.
    return filterRecord->filterCase > 2 ? filterRecord->outLayerPlanes : filterRecord->planes;
}

bool CPSFilter::IsRecordInRange(int32_t planeCount,
                                const resources::FilterCaseInfo (&cases)[resources::kFilterCaseCount]) const
{
    const FilterRecord& r = *filterRecord;
    if (planeCount < 1 || planeCount > kMaxPlaneCount)
        return false;
    const int16_t filterCase = r.filterCase;
    // filterCase is 1-based, so case 3 reads cases[2], and a case marked kCannotFilter fails like
    // one out of range.
    if (filterCase < 1 || filterCase > resources::kFilterCaseCount ||
        cases[filterCase - 1].inputHandling == resources::kCannotFilter)
        return false;
    const Point size = r.imageSize;
    const Rect area = r.filterRect;
    // Example: with imageSize v 100 and h 200, a rectangle with bottom 100 and right 200 passes,
    // but a bottom of 101 fails.
    return size.v >= 0 && size.h >= 0 && area.top >= 0 && area.left >= 0 && area.top <= area.bottom &&
           area.left <= area.right && area.bottom <= size.v && area.right <= size.h;
}

OSErr CPSFilter::RequestWholeImage(bool wantsInput, bool wantsOutput)
{
    return RequestWholeImage(wantsInput, wantsOutput, ChannelCount());
}

OSErr CPSFilter::RequestWholeImage(bool wantsInput, bool wantsOutput, int16_t planeCount)
{
    FilterRecord* record = filterRecord;
    // Copy the callback out: it sits misaligned in the 4-byte packed record.
    const AdvanceStateProc advanceState = record->advanceState;
    if (advanceState == nullptr)
        return filterBadParameters;

    // planeCount 3 asks for planes 0 to 2.
    const int16_t lastPlane = int16_t(planeCount - 1);
    // The rectangle runs from the origin to the image size, with v as the bottom edge and h as the
    // right edge, matching the checks in IsRecordInRange.
    const Rect whole{0, 0, record->imageSize.v, record->imageSize.h};
    if (wantsInput) {
        record->inLoPlane = 0;
        record->inHiPlane = lastPlane;
        record->inRect = whole;
    }
    if (wantsOutput) {
        record->outLoPlane = 0;
        record->outHiPlane = lastPlane;
        record->outRect = whole;
    }
    // advanceState runs once even when neither buffer was asked for.
    return advanceState();
}

void CPSFilter::ReleaseImage()
{
    filterRecord->inRect = Rect{0, 0, 0, 0};
    filterRecord->outRect = Rect{0, 0, 0, 0};
}

namespace {

PixelView MakeView(void* data, int32_t rowBytes, int32_t columnBytes, int32_t planeBytes,
                   const Rect& rect, int16_t planes)
{
    PixelView view;
    view.base = static_cast<uint8_t*>(data);
    view.rowBytes = rowBytes;
    // A column step of 0 falls back to the plane count with a plane step of 1. For example, 3
    // planes give 3 bytes per column, and a column's planes lie next to each other.
    view.columnStep = columnBytes != 0 ? columnBytes : planes;
    view.planeStep = planeBytes != 0 ? planeBytes : 1;
    // The size comes from the rectangle the host delivered, not from the whole image.
    view.width = rect.right - rect.left;
    view.height = rect.bottom - rect.top;
    view.planes = planes;
    return view;
}

} // namespace

// These overloads take their plane count from the record at each call.
PixelView CPSFilter::InputView() const { return InputView(ChannelCount()); }
PixelView CPSFilter::OutputView() const { return OutputView(ChannelCount()); }

PixelView CPSFilter::InputView(int16_t planeCount) const
{
    const FilterRecord* r = filterRecord;
    return MakeView(r->inData, r->inRowBytes, r->inColumnBytes, r->inPlaneBytes, r->inRect,
                    planeCount);
}

PixelView CPSFilter::OutputView(int16_t planeCount) const
{
    const FilterRecord* r = filterRecord;
    return MakeView(r->outData, r->outRowBytes, r->outColumnBytes, r->outPlaneBytes, r->outRect,
                    planeCount);
}

void CPSFilter::ReportProgress(int32_t done, int32_t total) const
{
    // Copied out as advanceState is; without a progress procedure nothing is reported.
    const ProgressProc progress = filterRecord->progressProc;
    if (progress != nullptr)
        progress(done, total);
}

bool CPSFilter::IsAbortRequested() const
{
    const TestAbortProc abort = filterRecord->abortProc;
    // A missing abort procedure never cancels; any non-zero answer does.
    return abort != nullptr && abort() != 0;
}

int16_t CPSFilter::ImageColorSpace() const
{
    switch (filterRecord->imageMode) {
    case plugInModeGrayScale: return plugIncolorServicesGraySpace;
    case plugInModeRGBColor: return plugIncolorServicesRGBSpace;
    case plugInModeCMYKColor: return plugIncolorServicesCMYKSpace;
    case plugInModeHSBColor: return plugIncolorServicesHSBSpace;
    case plugInModeLabColor: return plugIncolorServicesLabSpace;
    // Image modes not listed are treated as RGB space.
    default: return plugIncolorServicesRGBSpace;
    }
}

bool CPSFilter::CallColorServices(ColorServicesInfo& info, uint8_t colour[4])
{
    const ColorServicesProc colorServices = filterRecord->colorServices;
    // On failure colour keeps what it held.
    if (colorServices == nullptr || colorServices(&info) != noErr)
        return false;
    for (int k = 0; k < 4; ++k)
        colour[k] = uint8_t(info.colorComponents[k] & 0xFF);
    return true;
}

namespace {

ColorServicesInfo NewColorRequest(int16_t selector, int16_t sourceSpace, int16_t resultSpace)
{
    ColorServicesInfo info;
    // Zeroing clears selectorParameter and every field not set below, and infoSize tells the host
    // how large the structure is.
    std::memset(&info, 0, sizeof info);
    info.infoSize = int32_t(sizeof info);
    info.selector = selector;
    info.sourceSpace = sourceSpace;
    info.resultSpace = resultSpace;
    return info;
}

} // namespace

bool CPSFilter::RequestColor(uint8_t colour[4], bool wantsRGB, int16_t selector, int32_t colourId)
{
    // The source space is always RGB. The result is RGB when wantsRGB is set, otherwise the
    // image's space. colour is read as the input and overwritten with the answer.
    ColorServicesInfo info = NewColorRequest(
        selector, plugIncolorServicesRGBSpace,
        wantsRGB ? plugIncolorServicesRGBSpace : ImageColorSpace());
    for (int k = 0; k < 4; ++k)
        info.colorComponents[k] = colour[k];
    // The picker gets a null prompt; a special colour request carries colourId. Other selectors
    // leave the parameter zeroed.
    if (selector == plugIncolorServicesChooseColor)
        info.selectorParameter.pickerPrompt = nullptr;
    else if (selector == plugIncolorServicesGetSpecialColor)
        info.selectorParameter.specialColorID = colourId;
    return CallColorServices(info, colour);
}

bool CPSFilter::PickColor(uint8_t colour[4], bool wantsRGB)
{
    // colourId is not read for the picker selector.
    return RequestColor(colour, wantsRGB, plugIncolorServicesChooseColor, 0);
}

bool CPSFilter::GetForegroundColor(uint8_t colour[4], bool wantsRGB)
{
    return RequestColor(colour, wantsRGB, plugIncolorServicesGetSpecialColor,
                        plugIncolorServicesForegroundColor);
}

bool CPSFilter::GetBackgroundColor(uint8_t colour[4], bool wantsRGB)
{
    return RequestColor(colour, wantsRGB, plugIncolorServicesGetSpecialColor,
                        plugIncolorServicesBackgroundColor);
}

bool CPSFilter::ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4])
{
    ColorServicesInfo info = NewColorRequest(plugIncolorServicesConvertColor,
                                             plugIncolorServicesRGBSpace, ImageColorSpace());
    // The 16-bit channels drop to 8 bits, so 0xFFFF becomes 255 and 0x8080 becomes 128.
    info.colorComponents[0] = int16_t(rgb.red >> 8);
    info.colorComponents[1] = int16_t(rgb.green >> 8);
    info.colorComponents[2] = int16_t(rgb.blue >> 8);
    info.colorComponents[3] = 0;
    if (CallColorServices(info, colour))
        return true;
    // An RGB colour into an RGB image needs no conversion: a host whose colour services
    // only offer the picker (or none) gets what a conversion would have answered.
    if (ImageColorSpace() != plugIncolorServicesRGBSpace)
        return false;
    // The same 8-bit values the request sent.
    colour[0] = uint8_t(rgb.red >> 8);
    colour[1] = uint8_t(rgb.green >> 8);
    colour[2] = uint8_t(rgb.blue >> 8);
    colour[3] = 0;
    return true;
}

bool CPSFilter::ConvertColor(int16_t sourceSpace, const int16_t components[4], uint8_t colour[4])
{
    ColorServicesInfo info =
        NewColorRequest(plugIncolorServicesConvertColor, sourceSpace, ImageColorSpace());
    for (int k = 0; k < 4; ++k)
        info.colorComponents[k] = components[k];
    if (CallColorServices(info, colour))
        return true;
    // As for ConvertRGBColor: only an RGB colour into an RGB image is taken as it is.
    if (sourceSpace != plugIncolorServicesRGBSpace || ImageColorSpace() != plugIncolorServicesRGBSpace)
        return false;
    for (int k = 0; k < 3; ++k)
        colour[k] = uint8_t(components[k] < 0 ? 0 : components[k] > 255 ? 255 : components[k]);
    colour[3] = 0;
    return true;
}

const HandleProcs* CPSFilter::HandleServices() const
{
    // Unlike the other helpers, this one answers null instead of dereferencing a missing record.
    return filterRecord != nullptr ? filterRecord->handleProcs : nullptr;
}

intptr_t CPSFilter::HostWindow() const
{
    // The filter record's platform data is preferred; the about record's is used only when there
    // is no filter record.
    const PlatformData* platform = filterRecord != nullptr ? filterRecord->platformData
                                   : aboutRecord != nullptr ? aboutRecord->platformData
                                                            : nullptr;
    return platform != nullptr ? platform->hwnd : 0;
}
