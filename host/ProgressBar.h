// Progress of a run on standard error. On a terminal: a bar redrawn in place when its width
// changes, its line ended when the run ends. Elsewhere (a log file, a pipe): one line at
// each quarter, so that a log stays short and every line is whole. A batch counts pages
// instead: the count follows the bar, and a log gets a line per page.
#pragma once

#include <cstdint>

namespace pihost {

class ProgressBar {
public:
    explicit ProgressBar(bool isTerminal) : isTerminal_(isTerminal) {}
    void Show(int32_t done, int32_t total);
    // `done` of `total` pages.
    void ShowCount(int32_t done, int32_t total);
    // Ends the bar's line, if one was drawn.
    void End();

private:
    static constexpr int kWidth = 40;
    bool isTerminal_;
    int shown_ = -1; // bar width (terminal), quarters (log) or count last shown
};

} // namespace pihost
