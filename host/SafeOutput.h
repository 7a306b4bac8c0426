// An output file that appears whole or not at all. Its bytes go to a temporary file in the
// target's folder; every write and the close are checked, and only Commit renames the
// temporary file over the target. Until then the target keeps what it held (or stays
// absent), and an output that is destroyed uncommitted removes its temporary file, so an
// error or an interruption leaves nothing behind. A target that is a device or a pipe
// cannot be replaced: it is written directly, still with every write checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "System.h"

namespace pihost {

// Asked between blocks of slow work; true stops the work (Ctrl-C). May be empty.
using InterruptCheck = std::function<bool()>;

enum class IoStatus { Done, Failed, Interrupted };

class SafeOutput {
public:
    explicit SafeOutput(std::string target);
    ~SafeOutput();
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    // Writes `size` bytes in blocks, asking `interrupted` between them. The temporary file
    // is created by the first write. On failure `error` holds the system's reason.
    IoStatus Write(const uint8_t* data, size_t size, const InterruptCheck& interrupted, std::string& error);
    // Ends the writing: everything is on the disk, the file closed.
    bool Finish(std::string& error);
    // Puts the finished file in place of the target.
    bool Commit(std::string& error);

    const std::string& Target() const { return target_; }

private:
    bool Create(std::string& error);
    void Discard();

    std::string target_;
    std::string temporary_; // empty until created, and for a device
    SystemFile file_;
    bool isDevice_ = false;
    bool isFinished_ = false;
};

// Whether a file can be created in the target's folder: creates and removes a temporary
// file there, so a run fails before its work rather than after it.
bool CanCreateBeside(const std::string& target, std::string& error);

} // namespace pihost
