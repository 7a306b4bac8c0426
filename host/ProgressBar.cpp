/*
 * Draws progress on standard error. shown_ holds the last state drawn, so an update that would
 * repeat it prints nothing, and End sets it back to -1 for the next run.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <string>

namespace pihost {

void ProgressBar::Show(int32_t done, int32_t total)
{
    if (total <= 0)
        return;
    // Clamped into 0..total and widened, so the products below cannot overflow: 3 done of 8 gives
    // 37 percent and a bar of 15 (3*40/8).
    const int64_t clamped = done < 0 ? 0 : done > total ? total : done;
    const int percent = int(clamped * 100 / total);
    // Each update is one call and flushed: the line arrives whole and at once, also where
    // standard error is buffered (a Windows program under Wine, for one).
    if (isTerminal_) {
        const int filled = int(clamped * kWidth / total);
        if (filled == shown_)
            return;
        shown_ = filled;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(kWidth - filled), ' ').c_str(), percent);
    } else {
        const int quarters = int(clamped * 4 / total);
        // There is no line at zero, and lines only go forward: a log gets at most 25, 50, 75 and
        // 100 percent.
        if (quarters == 0 || quarters <= shown_)
            return;
        shown_ = quarters;
        std::fprintf(stderr, "pihost: %d%% done\n", quarters * 25);
    }
    std::fflush(stderr);
}

void ProgressBar::ShowCount(int32_t done, int32_t total)
{
    if (total <= 0 || done == shown_)
        return;
    shown_ = done;
    if (isTerminal_) {
        const int filled = int(int64_t(done) * kWidth / total);
        std::fprintf(stderr, "\r[%s%s] %d/%d pages", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(kWidth - filled), ' ').c_str(), int(done), int(total));
    } else if (done > 0) {
        std::fprintf(stderr, "pihost: %d/%d pages done\n", int(done), int(total));
    }
    std::fflush(stderr);
}

void ProgressBar::End()
{
    // A log gets nothing here, because its lines already end.
    if (isTerminal_ && shown_ >= 0) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    shown_ = -1;
}

} // namespace pihost
