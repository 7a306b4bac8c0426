/*
 * Hosts one filter run over an in-memory Document. HostSession builds a FilterRecord from the
 * document and RunOptions, then Run drives the selector sequence (parameters, prepare, start,
 * continue while data is asked for, finish) through CallEntry. The plain procedures placed in the
 * record reach the session through gCurrentHost->session, which current_ is built with. Between
 * continue calls, AdvanceState copies the previous output buffer back into the document and
 * delivers fresh input and output buffers in the configured layout. After the run, the last output
 * is flushed, saved transparency is restored, and the parameter block, the recorded descriptor and
 * leak counts are gathered into the RunResult.
 */
#include "FilterRun.h"

#include <cstring>
#include <memory>

#include "BasicSuite.h"
#include "CurrentHost.h"
#include "DescriptorSuite.h"
#include "HandleSuite.h"
#include "PresetsSuites.h"

namespace pihost {
namespace {

// One delivered buffer: the rectangle and planes it covers and its layout.
struct Delivery {
    // Set only once Deliver has filled the buffer; FlushOutput copies back only an active delivery
    // and then clears the flag.
    bool active = false;
    Rect rect{};
    int16_t loPlane = 0;
    int16_t hiPlane = 0;
    // Left uninitialised where the copy writes every byte: filling a page-sized buffer
    // first would double the host's share of a run.
    std::unique_ptr<uint8_t[]> bytes;
    // Byte distances between neighbouring rows, columns and planes; Offset combines them, so
    // planar and interleaved buffers share one copy loop.
    int32_t rowBytes = 0;
    int32_t columnBytes = 0;
    int32_t planeBytes = 0;

    int32_t Width() const { return rect.right - rect.left; }
    int32_t Height() const { return rect.bottom - rect.top; }
    int32_t Planes() const { return hiPlane - loPlane + 1; }
    // Computed in 64 bits before narrowing to size_t. With 3 interleaved planes, width 10 and
    // padding 2, rowBytes is 32, so (x 2, y 1, plane 1) lands at 32 + 6 + 1 = 39.
    size_t Offset(int32_t x, int32_t y, int32_t p) const
    {
        return size_t(int64_t(y) * rowBytes + int64_t(x) * columnBytes + int64_t(p) * planeBytes);
    }
    // Every plane of the document, pixel after pixel as the document holds them: a row
    // then copies as one block.
    bool IsDocumentOrder(int32_t documentPlanes) const
    {
        // rowBytes is not compared, so padded rows still qualify, because each row's start comes
        // from Offset. For an RGB document, an interleaved delivery of planes 0..2 qualifies, but
        // one of planes 1..2 does not.
        return loPlane == 0 && Planes() == documentPlanes && columnBytes == documentPlanes && planeBytes == 1;
    }
};

// Zero or negative extents both count as empty, so a filter clears a request by collapsing its
// rect.
bool IsEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

} // namespace

// One filter run from record setup to result. The free procedures handed to the filter reach it
// through gCurrentHost while current_ is alive.
class HostSession {
public:
    HostSession(Document& document, const RunOptions& options);

    RunResult Run(PluginMainProc entry);

    OSErr AdvanceState();
    void Progress(int32_t done, int32_t total) const;
    bool Abort();
    OSErr ColorServices(ColorServicesInfo* info) const;
    const std::string& PresetsFolder() const { return options_.presetsFolder; }

private:
    OSErr Deliver(Delivery& delivery, const Document& source, const Rect& rect, int16_t lo, int16_t hi);
    void FlushOutput();
    void RestoreTransparency();
    bool DataRequested() const
    {
        // The continue loop runs while any of the three rects is nonempty; a nonempty maskRect
        // alone keeps it going.
        return !IsEmpty(record_.inRect) || !IsEmpty(record_.outRect) || !IsEmpty(record_.maskRect);
    }
    // Calls the filter's entry with the record, or with a copy of its own for this step.
    int16_t CallEntry(PluginMainProc entry, int16_t selector, intptr_t* data);

    // The filter's output is written straight into this document, buffer by buffer.
    Document& document_;
    // Held by reference, so the options must outlive the session; RunFilter keeps both within one
    // call.
    const RunOptions& options_;
    HandleSuite handles_;
    // Member order matters: descriptors_ is built from handles_, and current_ from both, so each
    // is declared after what it uses.
    DescriptorSuite descriptors_{handles_};
    ScopedCurrentHost current_{&handles_, &descriptors_, this};
    PIDescriptorParameters descriptorBlock_{};
    FilterRecord record_{};
    // The record the filter works on in the step under way: record_, or the step's own copy.
    FilterRecord* live_ = &record_;
    PlatformData platform_{};
    Delivery input_;
    Delivery output_;
    // A layer's input as its filter case's handling prepared it (when not straight), and
    // its transparency before the run (when the output is masked by it).
    Document preparedInput_;
    // One byte per pixel: each pixel's last plane, in pixel order.
    std::vector<uint8_t> transparencyBefore_;
    // Sticky: once any abort query answers yes, the run reports it.
    bool abortAnswered_ = false;
};

namespace {

// Valid only while current_ has this session registered; every procedure placed in the record goes
// through it.
HostSession& Session() { return *gCurrentHost->session; }

OSErr AdvanceStateProc() { return Session().AdvanceState(); }
void ProgressProcedure(int32_t done, int32_t total) { Session().Progress(done, total); }
Boolean AbortProcedure() { return Session().Abort() ? 1 : 0; }
OSErr ColorServicesProcedure(ColorServicesInfo* info) { return Session().ColorServices(info); }

// pihost knows no property a filter may ask for, and says so.
OSErr HonestGetProperty(uint32_t, uint32_t, int32_t, intptr_t*, Handle*) { return errPlugInPropertyUndefined; }
OSErr HonestSetProperty(uint32_t, uint32_t, int32_t, intptr_t, Handle) { return errPlugInPropertyUndefined; }
// A host seen in use answers "no error" and leaves the value where it was.
OSErr SilentGetProperty(uint32_t, uint32_t, int32_t, intptr_t*, Handle*) { return noErr; }
OSErr SilentSetProperty(uint32_t, uint32_t, int32_t, intptr_t, Handle) { return noErr; }

// Both tables carry the current version and count; the constructor picks one, or none, by the host
// profile's property offer.
PropertyProcs gHonestProperties{kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, HonestGetProperty,
                                HonestSetProperty};
PropertyProcs gSilentProperties{kCurrentPropertyProcsVersion, kCurrentPropertyProcsCount, SilentGetProperty,
                                SilentSetProperty};

} // namespace

HostSession::HostSession(Document& document, const RunOptions& options)
    : document_(document), options_(options)
{
    // Every field the filter reads is filled here, in an order that lets editRecord override all
    // of them except the descriptor block set after it.
    FilterRecord& r = record_;
    r.abortProc = AbortProcedure;
    r.progressProc = ProgressProcedure;
    // Point and Rect put the vertical value first, so height precedes width; both are narrowed to
    // 16 bits.
    r.imageSize = Point{int16_t(document.height), int16_t(document.width)};
    // A negative planesField means "report the document's own plane count".
    r.planes = options.planesField >= 0 ? options.planesField : int16_t(document.planes);
    r.filterRect = Rect{0, 0, int16_t(document.height), int16_t(document.width)};
    r.background = options.background;
    r.foreground = options.foreground;
    r.maxSpace = options.host.maxSpace;
    r.hostSig = options.host.hostSignature;
    r.imageMode = document.imageMode;
    // 72 dpi in 16.16 fixed point (72 << 16).
    r.imageHRes = r.imageVRes = 72 << 16;
    r.wholeSize = r.imageSize;
    platform_.hwnd = options.parentWindow;
    r.platformData = &platform_;
    // No handle procs when they are not offered; otherwise the forgetful or the ordinary set, as
    // the host profile says.
    r.handleProcs = !options.offersHandleProcs         ? nullptr
                    : options.host.handlesForgetSizes ? handles_.ForgetfulProcs()
                                                      : handles_.Procs();
    r.propertyProcs = options.host.properties == PropertyOffer::Honest   ? &gHonestProperties
                      : options.host.properties == PropertyOffer::Silent ? &gSilentProperties
                                                                         : nullptr;
    r.filterCase = options.filterCase;
    r.outLayerPlanes = options.outLayerPlanes;
    r.inLayerPlanes = options.outLayerPlanes;
    // For layer cases with transparency, inputHandling 1 leaves the input straight. Any other
    // value prepares a copy, so the document itself stays as it was. outputHandling 9 saves the
    // transparency plane. For 4 planes it takes bytes 3, 7, 11 and so on.
    if (options.filterCase > 2 && document.hasTransparency) {
        r.inTransparencyMask = r.outTransparencyMask = 1;
        if (options.inputHandling != 1) {
            preparedInput_ = document;
            ApplyInputHandling(preparedInput_, options.inputHandling);
        }
        if (options.outputHandling == 9)
            for (size_t i = size_t(document.planes) - 1; i < document.pixels.size(); i += size_t(document.planes))
                transparencyBefore_.push_back(document.pixels[i]);
    }
    r.advanceState = options.offersAdvanceState ? AdvanceStateProc : nullptr;
    r.colorServices = options.offersColorServices ? ColorServicesProcedure : nullptr;
    r.sSPBasic = options.host.offersBasicSuite ? GetBasicSuite() : nullptr;
    r.depth = 8;
    // 1.0 in 16.16 fixed point.
    r.inputRate = r.maskRate = 1 << 16;
    // An empty or absent block leaves parameters null, so the filter starts without one.
    if (options.parameterBlock != nullptr && !options.parameterBlock->empty())
        r.parameters = handles_.FromBytes(*options.parameterBlock);
    if (options.editRecord)
        options.editRecord(r);
    // NullProcs hands over a block with no reader, no writer and no descriptor, asking the filter
    // not to show a dialog.
    if (options.host.descriptors == DescriptorOffer::NullProcs) {
        descriptorBlock_.descriptorParametersVersion = kCurrentDescriptorParametersVersion;
        descriptorBlock_.playInfo = plugInDialogDontDisplay;
        descriptorBlock_.recordInfo = plugInDialogOptional;
        r.descriptorParameters = &descriptorBlock_;
    } else if (options.host.descriptors == DescriptorOffer::Full &&
               (options.offersDescriptors || options.descriptor != nullptr)) {
        descriptorBlock_.descriptorParametersVersion = kCurrentDescriptorParametersVersion;
        descriptorBlock_.playInfo = options.playInfo;
        descriptorBlock_.recordInfo = plugInDialogOptional;
        if (options.descriptor != nullptr)
            descriptorBlock_.descriptor = descriptors_.NewHandle(*options.descriptor);
        descriptorBlock_.readDescriptorProcs = descriptors_.ReadProcs();
        descriptorBlock_.writeDescriptorProcs = descriptors_.WriteProcs();
        r.descriptorParameters = &descriptorBlock_;
    }
}

// Bounds are checked against document_, which has the same size as preparedInput_. On paramErr the
// delivery stays inactive. Planar 10 by 4 with 3 planes allocates 120 bytes with planeBytes 40.
// Interleaved rows hold width times planes bytes plus any padding.
OSErr HostSession::Deliver(Delivery& delivery, const Document& source, const Rect& rect, int16_t lo, int16_t hi)
{
    delivery.active = false;
    if (IsEmpty(rect))
        return noErr;
    if (rect.top < 0 || rect.left < 0 || rect.bottom > document_.height ||
        rect.right > document_.width || lo < 0 || hi < lo || hi >= document_.planes)
        return paramErr;

    delivery.rect = rect;
    delivery.loPlane = lo;
    delivery.hiPlane = hi;
    const int32_t width = delivery.Width(), height = delivery.Height(), planes = delivery.Planes();
    const BufferLayout& layout = options_.layout;
    if (layout.kind == BufferKind::Planar) {
        delivery.columnBytes = 1;
        delivery.rowBytes = width;
        delivery.planeBytes = width * height;
        delivery.bytes.reset(new uint8_t[size_t(width) * height * planes]);
    } else {
        const int32_t padding = layout.kind == BufferKind::PaddedRows ? layout.rowPadding : 0;
        delivery.columnBytes = planes;
        delivery.planeBytes = 1;
        delivery.rowBytes = width * planes + padding;
        const size_t size = size_t(delivery.rowBytes) * height;
        delivery.bytes.reset(new uint8_t[size]);
        // Padding bytes carry a marker so that a filter writing into them shows up.
        if (padding > 0)
            std::memset(delivery.bytes.get(), 0xA5, size);
    }
    for (int32_t y = 0; y < height; ++y) {
        // Document-order rows copy as one block; other layouts copy byte by byte, taking planes
        // lo..hi from each pixel.
        if (delivery.IsDocumentOrder(document_.planes)) {
            std::memcpy(&delivery.bytes[delivery.Offset(0, y, 0)], source.Pixel(rect.left, rect.top + y),
                        size_t(width) * size_t(planes));
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = source.Pixel(rect.left + x, rect.top + y);
            for (int32_t p = 0; p < planes; ++p)
                delivery.bytes[delivery.Offset(x, y, p)] = pixel[lo + p];
        }
    }
    delivery.active = true;
    return noErr;
}

// Writes the output buffer back into the document, then marks it inactive, so a second call does
// nothing.
void HostSession::FlushOutput()
{
    if (!output_.active)
        return;
    const Delivery& d = output_;
    for (int32_t y = 0; y < d.Height(); ++y) {
        if (d.IsDocumentOrder(document_.planes)) {
            std::memcpy(document_.Pixel(d.rect.left, d.rect.top + y), &d.bytes[d.Offset(0, y, 0)],
                        size_t(d.Width()) * size_t(d.Planes()));
            continue;
        }
        for (int32_t x = 0; x < d.Width(); ++x) {
            uint8_t* target = document_.Pixel(d.rect.left + x, d.rect.top + y);
            for (int32_t p = 0; p < d.Planes(); ++p)
                target[d.loPlane + p] = d.bytes[d.Offset(x, y, p)];
        }
    }
    output_.active = false;
}

// Runs after the final flush, so anything the filter wrote into the transparency plane is replaced
// by the saved bytes. With nothing saved it does nothing.
void HostSession::RestoreTransparency()
{
    const size_t planes = size_t(document_.planes);
    for (size_t i = 0; i < transparencyBefore_.size(); ++i)
        document_.pixels[i * planes + planes - 1] = transparencyBefore_[i];
}

// Flushing first lands the previous continue's output before new buffers are cut, so a later input
// rect sees it. Input comes from preparedInput_ when one was built. On any delivery error both
// buffers go inactive and all data pointers stay null.
OSErr HostSession::AdvanceState()
{
    FlushOutput();
    FilterRecord& r = *live_;
    r.inData = r.outData = r.maskData = nullptr;
    const Document& inputSource = preparedInput_.pixels.empty() ? document_ : preparedInput_;
    OSErr err = Deliver(input_, inputSource, r.inRect, r.inLoPlane, r.inHiPlane);
    if (err == noErr)
        err = Deliver(output_, document_, r.outRect, r.outLoPlane, r.outHiPlane);
    if (err != noErr) {
        input_.active = output_.active = false;
        return err;
    }
    // Zero column and plane steps are reported only for interleaved layouts; planar buffers always
    // report their real steps.
    const bool zeroSteps = options_.layout.reportZeroSteps && options_.layout.kind != BufferKind::Planar;
    if (input_.active) {
        r.inData = input_.bytes.get();
        r.inRowBytes = input_.rowBytes;
        r.inColumnBytes = zeroSteps ? 0 : input_.columnBytes;
        r.inPlaneBytes = zeroSteps ? 0 : input_.planeBytes;
    }
    if (output_.active) {
        r.outData = output_.bytes.get();
        r.outRowBytes = output_.rowBytes;
        r.outColumnBytes = zeroSteps ? 0 : output_.columnBytes;
        r.outPlaneBytes = zeroSteps ? 0 : output_.planeBytes;
    }
    return noErr;
}

void HostSession::Progress(int32_t done, int32_t total) const
{
    if (options_.progress)
        options_.progress(done, total);
}

// Without an abort callback this answers no.
bool HostSession::Abort()
{
    const bool aborts = options_.abort && options_.abort();
    abortAnswered_ = abortAnswered_ || aborts;
    return aborts;
}

// Only a colour-picker host rejects everything but choose with errPlugInHostInsufficient. Choose
// converts to RGB, asks pickColour, and treats a missing or refused pick as cancel. Special
// colours shift 16-bit RGBColor to 8 bits, so 0xFFFF becomes 255. A chosen-space request is
// answered in RGB, and results are always reported in gamut.
OSErr HostSession::ColorServices(ColorServicesInfo* info) const
{
    if (info == nullptr)
        return paramErr;
    Components c{info->colorComponents[0], info->colorComponents[1], info->colorComponents[2],
                 info->colorComponents[3]};
    int16_t source = info->sourceSpace;
    if (options_.host.colourPickerOnly && info->selector != plugIncolorServicesChooseColor)
        return errPlugInHostInsufficient;
    switch (info->selector) {
    case plugIncolorServicesChooseColor: {
        if (!ConvertColour(source, plugIncolorServicesRGBSpace, c))
            return paramErr;
        if (!options_.pickColour || !options_.pickColour(c))
            return userCanceledErr;
        source = plugIncolorServicesRGBSpace;
        break;
    }
    case plugIncolorServicesConvertColor:
        break;
    case plugIncolorServicesGetSpecialColor: {
        const int32_t id = info->selectorParameter.specialColorID;
        if (id != plugIncolorServicesForegroundColor && id != plugIncolorServicesBackgroundColor)
            return paramErr;
        // Read through live_, so a fresh-record copy's colours are the ones answered.
        const RGBColor& rgb = id == plugIncolorServicesForegroundColor ? live_->foreground : live_->background;
        c = {int16_t(rgb.red >> 8), int16_t(rgb.green >> 8), int16_t(rgb.blue >> 8), 0};
        source = plugIncolorServicesRGBSpace;
        break;
    }
    default:
        return paramErr;
    }
    const int16_t result = info->resultSpace == plugIncolorServicesChosenSpace
                               ? plugIncolorServicesRGBSpace
                               : info->resultSpace;
    if (!ConvertColour(source, result, c))
        return paramErr;
    for (int k = 0; k < 4; ++k)
        info->colorComponents[k] = c[k];
    info->resultSpace = result;
    info->resultGamutInfoValid = 1;
    info->resultInGamut = 1;
    return noErr;
}

// With fresh records, the filter gets a heap copy of record_. Whatever it changes is copied back
// into record_ after the call, and live_ points at the copy only while the call lasts.
int16_t HostSession::CallEntry(PluginMainProc entry, int16_t selector, intptr_t* data)
{
    int16_t result = 0;
    if (!options_.host.freshRecordEachStep) {
        entry(selector, &record_, data, &result);
        return result;
    }
    auto fresh = std::make_unique<FilterRecord>(record_);
    live_ = fresh.get();
    entry(selector, fresh.get(), data, &result);
    record_ = *fresh;
    live_ = &record_;
    return result;
}

// Parameters runs only when wanted or when the profile calls it every run. A failure there or in
// prepare skips start, and a failed start skips continue and finish. Otherwise finish always runs,
// and a continue or delivery error outranks finish's result.
RunResult HostSession::Run(PluginMainProc entry)
{
    RunResult run;
    intptr_t data = 0;
    auto call = [&](int16_t selector) {
        const int16_t result = CallEntry(entry, selector, &data);
        run.steps.push_back({selector, result});
        run.result = result;
        return result;
    };

    bool ok = true;
    if (options_.wantsParameters || options_.host.callsParametersEveryRun)
        ok = call(filterSelectorParameters) == noErr;
    if (ok)
        ok = call(filterSelectorPrepare) == noErr;
    if (ok) {
        if (call(filterSelectorStart) == noErr) {
            // Continue for as long as the filter still asks for data; finish either way.
            OSErr continued = noErr;
            while (DataRequested() && continued == noErr) {
                continued = AdvanceState();
                if (continued == noErr)
                    continued = call(filterSelectorContinue);
            }
            const int16_t finished = call(filterSelectorFinish);
            run.result = continued != noErr ? continued : finished;
        }
    }
    // Catches the last continue's output. After an early failure output_ is inactive and this does
    // nothing.
    FlushOutput();
    RestoreTransparency();
    run.abortAnswered = abortAnswered_;

    // The host keeps the parameter block for the next run and owns its handle.
    Handle parameters = record_.parameters;
    // Written back only when the handle is one handles_ owns, so a pointer the filter swapped in
    // is not read.
    if (options_.parameterBlock != nullptr && parameters != nullptr && handles_.Owns(parameters))
        *options_.parameterBlock = handles_.Bytes(parameters);
    // The descriptor left in the block is the recording when a writer made it (not the one
    // played back); either way the host owns and releases it.
    if (Handle left = descriptorBlock_.descriptor) {
        if (descriptors_.IsWritten(left) && descriptors_.Read(left, run.recorded)) {
            run.hasRecorded = true;
            run.recordInfo = descriptorBlock_.recordInfo;
        }
        handles_.Dispose(left);
        descriptorBlock_.descriptor = nullptr;
    }
    run.openDescriptorTokens = descriptors_.OpenReaders() + descriptors_.OpenWriters();
    // The parameter handle the host keeps for the next run is not counted as leaked.
    run.leakedHandles = handles_.LiveCount() - (handles_.Owns(parameters) ? 1 : 0);
    return run;
}

// Empty outside a run, when no session is registered.
std::string CurrentPresetsFolder()
{
    const bool serving = gCurrentHost != nullptr && gCurrentHost->session != nullptr;
    return serving ? gCurrentHost->session->PresetsFolder() : std::string();
}
RunResult RunFilter(PluginMainProc entry, Document& document, const RunOptions& options)
{
    HostSession session(document, options);
    return session.Run(entry);
}

// Calls the about selector with its own record and the basic suite, without a HostSession.
int16_t RunAbout(PluginMainProc entry, intptr_t parentWindow)
{
    AboutRecord about{};
    PlatformData platform{parentWindow};
    about.platformData = &platform;
    about.sSPBasic = GetBasicSuite();
    intptr_t data = 0;
    int16_t result = 0;
    entry(filterSelectorAbout, &about, &data, &result);
    return result;
}

} // namespace pihost
