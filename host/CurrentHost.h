// The one "current host" pointer. Host callbacks are bare function pointers: the filter
// hands them no context to find the host by, so while a host serves a filter its callbacks
// find its parts here. One host serves at a time in a process, and the filters call back
// only on the thread of the host's call. ScopedCurrentHost sets the pointer for a run (or a
// test) and puts the previous one back after it.
#pragma once

namespace pihost {

class HandleSuite;
class DescriptorSuite;
class HostSession;

struct CurrentHost {
    HandleSuite* handles = nullptr;
    DescriptorSuite* descriptors = nullptr;
    HostSession* session = nullptr; // the run in progress (FilterRun.cpp)
};

// Null while no host serves.
extern const CurrentHost* gCurrentHost;

class ScopedCurrentHost {
public:
    ScopedCurrentHost(HandleSuite* handles, DescriptorSuite* descriptors, HostSession* session = nullptr)
        : host_{handles, descriptors, session}, previous_(gCurrentHost)
    {
        gCurrentHost = &host_;
    }
    ~ScopedCurrentHost() { gCurrentHost = previous_; }
    ScopedCurrentHost(const ScopedCurrentHost&) = delete;
    ScopedCurrentHost& operator=(const ScopedCurrentHost&) = delete;

private:
    CurrentHost host_;
    const CurrentHost* previous_;
};

} // namespace pihost
