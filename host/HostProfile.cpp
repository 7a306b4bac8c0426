/*
 * Builds the fixed list of host profiles once, each a HostBehaviour that starts from the defaults
 * and has one or more fields changed. FindHostProfile looks a profile up by name, and
 * DescribeHostProfiles lays the list out as aligned text for the user.
 */
#include "HostProfile.h"

#include <sstream>

namespace pihost {
namespace {

HostBehaviour Full() { return HostBehaviour{}; }

// The change lambda edits a default HostBehaviour, so each profile states only the fields in which
// it differs from `full`.
template <typename Change>
HostBehaviour FullExcept(Change change)
{
    HostBehaviour b = Full();
    change(b);
    return b;
}

} // namespace

const std::vector<HostProfile>& HostProfiles()
{
    // The list is static and built on the first call, so pointers handed out by FindHostProfile
    // stay valid for the rest of the program.
    static const std::vector<HostProfile> profiles = {
        {"full", "every service pihost has (the default)", Full()},
        {"no-basic-suite", "no basic suite, so no presets folder of the host",
         FullExcept([](HostBehaviour& b) { b.offersBasicSuite = false; })},
        {"no-descriptors", "no descriptor block: nothing is played back or recorded",
         FullExcept([](HostBehaviour& b) { b.descriptors = DescriptorOffer::None; })},
        {"null-descriptor-procs", "a descriptor block whose read and write procedures are null",
         FullExcept([](HostBehaviour& b) { b.descriptors = DescriptorOffer::NullProcs; })},
        {"forgetful-handles", "handle sizes answer 0 and a size change does nothing",
         FullExcept([](HostBehaviour& b) { b.handlesForgetSizes = true; })},
        {"silent-properties", "property procedures answer no error and write nothing",
         FullExcept([](HostBehaviour& b) { b.properties = PropertyOffer::Silent; })},
        {"picker-only", "colour services offer the picker only: no conversion, no foreground or background",
         FullExcept([](HostBehaviour& b) { b.colourPickerOnly = true; })},
        {"bare", "no property procedures (and, as in every profile, no channel ports, image services or document "
                 "information)",
         FullExcept([](HostBehaviour& b) { b.properties = PropertyOffer::None; })},
        {"fresh-records", "a record of its own for every step, freed after it",
         FullExcept([](HostBehaviour& b) { b.freshRecordEachStep = true; })},
        {"dialog-every-run", "the parameters step (the dialog) before every run",
         FullExcept([](HostBehaviour& b) { b.callsParametersEveryRun = true; })},
        {"zero-space", "host signature 0 and maxSpace 0",
         FullExcept([](HostBehaviour& b) {
             b.hostSignature = 0;
             b.maxSpace = 0;
         })},
        {"huge-space", "an unknown host signature and maxSpace 2^31-1",
         FullExcept([](HostBehaviour& b) {
             b.hostSignature = hostapi::FourCC("zZ9?");
             b.maxSpace = 0x7FFFFFFF;
         })},
        {"minimal", "all of the above at once: the filter record, advanceState and forgetful handles, and little more",
         [] {
             HostBehaviour b;
             b.offersBasicSuite = false;
             b.descriptors = DescriptorOffer::NullProcs;
             b.handlesForgetSizes = true;
             b.properties = PropertyOffer::Silent;
             b.colourPickerOnly = true;
             b.freshRecordEachStep = true;
             b.callsParametersEveryRun = true;
             b.hostSignature = 0;
             b.maxSpace = 0;
             return b;
         }()},
    };
    return profiles;
}

const HostProfile* FindHostProfile(const std::string& name)
{
    // Names are compared exactly and case-sensitively, and the first profile whose name matches is
    // returned.
    for (const HostProfile& profile : HostProfiles())
        if (name == profile.name)
            return &profile;
    return nullptr;
}

std::string DescribeHostProfiles(const std::string& indent)
{
    std::ostringstream out;
    for (const HostProfile& profile : HostProfiles()) {
        std::string name = profile.name;
        // The name is padded with spaces to 22 columns so the descriptions line up. For example,
        // "null-descriptor-procs" has 21 characters and gets one space, while a longer name would
        // be cut to 22.
        name.resize(22, ' ');
        out << indent << name << profile.description << "\n";
    }
    return out.str();
}

} // namespace pihost
