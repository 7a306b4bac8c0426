// The life cycle every filter shares, on a settings struct described by a table: the
// parameters step (preferences, then descriptor, then dialog, then preferences and
// parameter block), the prepare step, and the start step's taking and handing back of the
// run's settings. What differs between filters is a LifeCycle value, not a copy of a step.
//
// A settings struct S is a plain record with `static const SettingsCodec& Codec();` whose
// default constructor gives the table's defaults (ResetSettings).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "HandleServices.h"
#include "PSFilter.h"
#include "SettingsCodec.h"

template <class S> void ResetSettings(S& s) { ResetSettings(S::Codec(), &s); }
template <class S> bool IsOwnRecord(const S& s) { return IsOwnRecord(S::Codec(), &s); }
template <class S> bool IsWithinRunLimits(const S& s) { return IsWithinRunLimits(S::Codec(), &s); }
template <class S> void WriteBlock(const S& s, uint8_t* block) { WriteSettingsBlock(S::Codec(), &s, block); }
template <class S> bool ReadBlock(const uint8_t* block, std::size_t size, S& s)
{
    return ReadSettingsBlock(S::Codec(), block, size, &s);
}
template <class S> void ReadPrefs(std::istream& in, S& s) { ReadSettingsPrefs(S::Codec(), in, &s); }
template <class S> void WritePrefs(std::ostream& out, const S& s) { WriteSettingsPrefs(S::Codec(), out, &s); }
template <class S> std::string SettingsPrefsPath() { return SettingsPrefsPath(S::Codec()); }
template <class S> void LoadPrefs(S& s) { LoadSettingsPrefs(S::Codec(), &s); }
template <class S> void SavePrefs(const S& s) { SaveSettingsPrefs(S::Codec(), &s); }
template <class S> FieldCorrection CorrectField(int32_t control, uint32_t fieldNumber)
{
    const SettingsField* field = FieldShownBy(S::Codec(), control);
    return field != nullptr ? CorrectFieldNumber(*field, fieldNumber) : FieldCorrection{int32_t(fieldNumber), false};
}
template <class S> int64_t ShownNumber(const S& s, int32_t control) { return ShownNumber(S::Codec(), control, &s); }
template <class S> void SetShownNumber(S& s, int32_t control, int64_t value) { SetShownNumber(S::Codec(), control, &s, value); }

// Where the filters' steps differ.
struct LifeCycle {
    // The prepare step reads the preferences file again, and the start step begins from
    // what it read; otherwise each run begins from the defaults.
    bool isPrefsLoadedByPrepare;
    // A cancelled dialog still puts the settings it opened on into the parameter block.
    bool isBlockStoredAfterCancel;
    // After the run the settings go to the parameter block too, not only to a descriptor.
    bool isBlockStoredAfterRun;
    // The dialog shows what the run will do to the image, which a host hands over only in
    // the start step: the parameters step then only stores the settings it read and notes
    // that the dialog is wanted, and the start step shows it (EditRunSettings).
    bool isDialogShownByStart = false;
};

template <class S>
class CSettingsFilter : public CPSFilter {
public:
    CSettingsFilter(const char* productName, const char* versionText, const LifeCycle& lifeCycle)
        : CPSFilter(productName, versionText), lifeCycle_(lifeCycle)
    {
    }

    // The last confirmed settings, then whatever the host plays back over them, then the
    // dialog when the host wants it. Only a confirmed dialog is remembered.
    OSErr DoParameters() override
    {
        LoadPrefs(params);
        if (!ReadScriptingParams(params)) {
            StoreParamsToHandle(params);
            return noErr;
        }
        if (lifeCycle_.isDialogShownByStart) {
            isDialogWanted_ = true;
            StoreParamsToHandle(params);
            return noErr;
        }
        S edited = params;
        if (!EditSettings(edited)) {
            if (lifeCycle_.isBlockStoredAfterCancel)
                StoreParamsToHandle(params);
            return userCanceledErr;
        }
        params = edited;
        SavePrefs(params);
        StoreParamsToHandle(params);
        return noErr;
    }

    OSErr DoPrepare() override
    {
        filterRecord->bufferSpace = 0;
        filterRecord->maxSpace = 0;
        if (lifeCycle_.isPrefsLoadedByPrepare)
            LoadPrefs(params);
        return noErr;
    }

    // Overlays `s` with the keys of the host's descriptor, consuming it. True when the
    // dialog is wanted (or the host has no descriptor services).
    bool ReadScriptingParams(S& s)
    {
        return ReadSettingsDescriptor(S::Codec(), filterRecord->descriptorParameters, HandleServices(), &s);
    }
    // Hands the host a new descriptor holding the settings, for recording.
    void WriteScriptingParams(const S& s)
    {
        WriteSettingsDescriptor(S::Codec(), filterRecord->descriptorParameters, HandleServices(), &s);
    }
    // Takes the settings from the host's parameter handle; false when there is none
    // (settings unchanged) or it holds no record of this filter (settings reset).
    bool LoadParamsFromHandle(S& s)
    {
        const HandleProcs* handles = HandleServices();
        const Handle parameters = filterRecord->parameters;
        if (parameters == nullptr)
            return false;
        // A handle too short to hold a record is treated like a foreign one, never read past.
        const int32_t size = GetHostHandleSize(handles, parameters);
        if (size < int32_t(sizeof(S))) {
            ResetSettings(s);
            return false;
        }
        const HostHandleLock lock(handles, parameters);
        return ReadBlock(reinterpret_cast<const uint8_t*>(lock.Data()), lock.Data() != nullptr ? std::size_t(size) : 0, s);
    }
    // Puts the settings into the host's parameter handle, creating it when needed.
    void StoreParamsToHandle(const S& s)
    {
        StoreParamBlock(filterRecord, HandleServices(), int32_t(sizeof(S)),
                        [&s](uint8_t* block) { WriteBlock(s, block); });
    }

    // The start step's settings: the descriptor's keys or, when the dialog was wanted, the
    // parameter handle's copy; then the limits. noErr or filterBadParameters.
    OSErr TakeRunParams(S& s)
    {
        if (!lifeCycle_.isPrefsLoadedByPrepare)
            ResetSettings(s);
        if (ReadScriptingParams(s) && !LoadParamsFromHandle(s))
            return filterBadParameters;
        // A dialog still to come corrects the settings into its ranges; EditRunSettings
        // looks at the limits after it.
        if (isDialogWanted_)
            return noErr;
        return IsWithinRunLimits(s) ? noErr : filterBadParameters;
    }
    // After the run: the settings used go to a new descriptor (and the parameter handle).
    void WriteBackParams(const S& s)
    {
        WriteScriptingParams(s);
        if (lifeCycle_.isBlockStoredAfterRun)
            StoreParamsToHandle(s);
    }

    // The start step's dialog, once the image is at hand: when the parameters step wanted
    // it, shows it on a copy of `s`; a confirmed dialog's settings become the run's and are
    // remembered as after a parameters step's dialog. noErr, userCanceledErr, or
    // filterBadParameters for confirmed settings beyond the run limits.
    OSErr EditRunSettings(S& s)
    {
        if (!isDialogWanted_)
            return noErr;
        isDialogWanted_ = false;
        S edited = s;
        if (!EditSettings(edited))
            return userCanceledErr;
        if (!IsWithinRunLimits(edited))
            return filterBadParameters;
        s = edited;
        params = edited;
        SavePrefs(s);
        StoreParamsToHandle(s);
        return noErr;
    }
    bool IsDialogWanted() const { return isDialogWanted_; }

    S params;

protected:
    // Shows the dialog on `edited`, a copy of the settings; true when the user confirmed.
    virtual bool EditSettings(S& edited) = 0;

private:
    const LifeCycle& lifeCycle_;
    bool isDialogWanted_ = false;
};
