#pragma once
// The Noise Rating tab: the noise-rating curves NR 0 to NR 120 with the opened
// log's octave spectrum over them, and the log's noise-rating level in the
// footnote.

#include "ExplorerViews.h"

class ExplorerViewHost;

class NoiseRatingView : public TabView {
public:
    explicit NoiseRatingView(ExplorerViewHost &host) : mHost(host) {}
    // Draws the whole tab for the window's opened log (never a zoomed copy).
    void Fill() override { ShowNoiseRatingChart(); }
    void ShowNoiseRatingChart();

private:
    ExplorerViewHost &mHost;
};
