// opencv-page: the OpenCV pipeline a whole pihost run is measured against: reads a page,
// colours its areas as the benchmarks' OpenCV way does, and writes the result.
//
//   opencv-page INPUT OUTPUT
#include <iostream>

#include <opencv2/imgcodecs.hpp>

#include "OpenCvFlats.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: opencv-page INPUT OUTPUT\n";
        return 1;
    }
    // OpenCV reads BGR; the grey weights differ from RGB's, which line art does not notice.
    cv::Mat page = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (page.empty()) {
        std::cerr << "opencv-page: cannot read " << argv[1] << "\n";
        return 1;
    }
    cv::Mat grey, mask, labels;
    ColourComponents(page, grey, mask, labels);
    if (!cv::imwrite(argv[2], page)) {
        std::cerr << "opencv-page: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
