// Many pages through one chain of filters into an output folder. Each page runs as a
// `pihost run` of its own in a child process (see ChildProcess.h for why), several side by
// side; a page that fails is reported with its reason and the others go on.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "SafeOutput.h"

namespace pihost {

class ProgressBar;

struct BatchJob {
    std::vector<std::string> inputs; // as given: image files, folders, @list files
    std::string outputFolder;        // created when missing
    int jobs = 0;                    // pages at once; 0: one per processor
    // What follows `run MODULE INPUT OUTPUT` for every page: the chain's steps and options.
    std::string firstModule;
    std::vector<std::string> runOptions;
};

struct BatchServices {
    std::ostream& out; // one line per page, then the count
    std::ostream& err; // what failed and why
    InterruptCheck interrupted;
    ProgressBar* progress = nullptr;
};

// The image files the inputs name: a file as it is, a folder's image files (PNG, BMP,
// TIFF; not its subfolders) in the order of their names, and from `@FILE` one path a line
// (empty lines skipped). False with a reason when an input cannot be read or names none.
bool ListBatchPages(const std::vector<std::string>& inputs, std::vector<std::string>& pages, std::string& error);

// The page's output: the input's file name in the output folder.
std::string BatchOutputPath(const std::string& outputFolder, const std::string& input);

ExitStatus RunBatch(const BatchJob& job, BatchServices& services);

} // namespace pihost
