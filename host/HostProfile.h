// Host profiles: the ways hosts in use offer less of the interface than pihost does, or
// misbehave in it. A profile is a set of host behaviours for every run of a page; `full`
// is pihost as it always was, and each other profile plays one behaviour, except `minimal`,
// which plays them all at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/FourCC.h"

namespace pihost {

// What the host hands the filter as its descriptor block.
enum class DescriptorOffer { Full, None, NullProcs };
// What the host hands the filter as its property procedures.
enum class PropertyOffer { None, Honest, Silent };

struct HostBehaviour {
    bool offersBasicSuite = true;
    // Full: a block as the run's offersDescriptors says; None: no block even for a
    // playback; NullProcs: a block without procedures, play info 0.
    DescriptorOffer descriptors = DescriptorOffer::Full;
    // getSize answers 0 for every handle, and setSize answers "no error" but changes nothing.
    bool handlesForgetSizes = false;
    PropertyOffer properties = PropertyOffer::Honest;
    // Colour services that only offer the picker: every other request answers an error.
    bool colourPickerOnly = false;
    // Every step gets a record of its own, freed after the step, as some hosts do: a filter
    // that kept an earlier step's record would read freed memory.
    bool freshRecordEachStep = false;
    // The parameters step (the dialog) before every run.
    bool callsParametersEveryRun = false;
    uint32_t hostSignature = hostapi::FourCC("PIHs");
    int32_t maxSpace = 64 * 1024 * 1024;
};

struct HostProfile {
    const char* name;
    const char* description;
    HostBehaviour behaviour;
};

// Every profile, `full` first.
const std::vector<HostProfile>& HostProfiles();
// The profile named `name`, or null.
const HostProfile* FindHostProfile(const std::string& name);
// One line per profile: its name and what its host does.
std::string DescribeHostProfiles(const std::string& indent);

} // namespace pihost
