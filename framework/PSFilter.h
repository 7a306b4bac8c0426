// CPSFilter: the base of both filters. One virtual operation per host step, plus the host
// services every filter builds on (image requests, progress, colour services).
#pragma once

#include <cstdint>

#include "PixelView.h"
#include "PluginResources.h"
#include "hostapi/PluginInterface.h"

// The most planes a run takes: the engines keep a plane count in a byte.
constexpr int32_t kMaxPlaneCount = 255;

class CPSFilter {
public:
    CPSFilter() = default;
    virtual ~CPSFilter() = default;

    virtual OSErr DoAbout() { return noErr; }
    virtual OSErr DoParameters() { return noErr; }
    virtual OSErr DoPrepare() { return noErr; }
    virtual OSErr DoStart() { return noErr; }
    virtual OSErr DoContinue();
    virtual OSErr DoFinish() { return noErr; }

    OSErr Dispatch(int16_t selector);

    // Image geometry and data ----------------------------------------------------------

    // Planes of the data being filtered: a layer's colour planes, or the image's planes.
    int16_t ChannelCount() const;

    // True when the record describes data the engines can work on: an image size of at
    // least 0 by 0 with the filter rectangle inside it, a filter case that `cases` (the
    // module's property list, cases 1 to 7) can filter, and 1 to kMaxPlaneCount planes.
    // Hosts have been seen to pass any of these out of range; the start step checks them
    // before it asks for or touches any data.
    bool IsRecordInRange(int32_t planeCount,
                         const resources::FilterCaseInfo (&cases)[resources::kFilterCaseCount]) const;

    // Asks for the whole image in one piece (input and/or output buffer), planes 0 to
    // planeCount - 1 (ChannelCount when not given), and calls advanceState once. Answers
    // filterBadParameters without advanceState, else its result.
    OSErr RequestWholeImage(bool wantsInput, bool wantsOutput);
    OSErr RequestWholeImage(bool wantsInput, bool wantsOutput, int16_t planeCount);
    // Sets the requested rectangles to empty so the host delivers nothing more.
    void ReleaseImage();
    // The delivered buffers, with planeCount planes (ChannelCount when not given).
    PixelView InputView() const;
    PixelView OutputView() const;
    PixelView InputView(int16_t planeCount) const;
    PixelView OutputView(int16_t planeCount) const;

    // Progress and cancellation ---------------------------------------------------------

    void ReportProgress(int32_t done, int32_t total) const;
    bool IsAbortRequested() const;

    // Colour services -------------------------------------------------------------------

    int16_t ImageColorSpace() const;
    bool RequestColor(uint8_t colour[4], bool wantsRGB, int16_t selector, int32_t colourId);
    bool PickColor(uint8_t colour[4], bool wantsRGB);
    bool GetForegroundColor(uint8_t colour[4], bool wantsRGB);
    bool GetBackgroundColor(uint8_t colour[4], bool wantsRGB);
    bool ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4]);
    // Converts four components of colour space `sourceSpace` into a pixel colour of the
    // image, as ConvertRGBColor does for an RGBColor. The palette's swatches go through it.
    bool ConvertColor(int16_t sourceSpace, const int16_t components[4], uint8_t colour[4]);

    const HandleProcs* HandleServices() const;

    // The host's window that owns the filter's dialogs, from the platformData of the record
    // of this step (the about record in an about step); 0 when the host names none.
    intptr_t HostWindow() const;

    // What the About box and the dialogs name: the product and its version text, with the
    // maker's notice and addresses that every module shares.
    void SetIdentity(const char* product, const char* version);

    // Members, in this order. The record pointers are captured once, at creation.
    FilterRecord* filterRecord = nullptr;
    AboutRecord* aboutRecord = nullptr;
    const char* productName = nullptr;
    const char* versionText = nullptr;
    const char* legalNotice = nullptr;
    const char* storeAddress = nullptr;
    const char* homeAddress = nullptr;

private:
    bool CallColorServices(ColorServicesInfo& info, uint8_t colour[4]);
};
