// The OpenCV way of flatting a page that the benchmarks measure Torvin against: paper
// lighter than mid-grey, its 4-connected areas labelled and each given a colour.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

// Area colours for the OpenCV ways: any light colour will do.
struct ColourSource {
    uint32_t state = 12345;
    cv::Vec3b Next()
    {
        state = state * 1664525u + 1013904223u;
        return cv::Vec3b(uint8_t(64 + (state >> 8) % 192), uint8_t(64 + (state >> 16) % 192),
                         uint8_t(64 + (state >> 24) % 192));
    }
};

// Paper is what is lighter than mid-grey; on a grey page that is Torvin's clean-up rule.
inline void ThresholdToMask(const cv::Mat& rgb, cv::Mat& grey, cv::Mat& mask)
{
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::threshold(grey, mask, 127, 255, cv::THRESH_BINARY);
}

// Colours every area of `rgb` in place, lines black.
inline void ColourComponents(cv::Mat& rgb, cv::Mat& grey, cv::Mat& mask, cv::Mat& labels)
{
    ThresholdToMask(rgb, grey, mask);
    const int count = cv::connectedComponents(mask, labels, 4, CV_32S);
    std::vector<cv::Vec3b> lookup(static_cast<size_t>(count));
    ColourSource colours;
    lookup[0] = cv::Vec3b(0, 0, 0); // label 0 is the lines
    for (int i = 1; i < count; ++i)
        lookup[size_t(i)] = colours.Next();
    for (int y = 0; y < labels.rows; ++y) {
        const int32_t* l = labels.ptr<int32_t>(y);
        cv::Vec3b* p = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < labels.cols; ++x)
            p[x] = lookup[size_t(l[x])];
    }
}
