#pragma once

// The preview's paging and zoom rules, without widgets.
namespace reports {

inline constexpr int kZoomMin = 50;
inline constexpr int kZoomMax = 200;
inline constexpr int kZoomStep = 10;

struct PreviewPages {
    int first = 1;
    int last = 1;
};

// The set-up: a first page of 0 becomes 1; a last page below the first makes the first page equal
// to the last.
PreviewPages SetUpPages(int first, int last);

// A page or range value clamped to the report's pages.
int ClampPage(const PreviewPages& pages, int page);

// Which of first/previous and next/last are enabled on `page`.
struct PageButtons {
    bool back = false;    // first, previous
    bool forward = false; // next, last
};
PageButtons ButtonsAt(const PreviewPages& pages, int page);

int ZoomIn(int zoom);
int ZoomOut(int zoom);
// 한눈에 보이게: 70 % sideways, 50 % upright.
int FitZoom(bool landscape);
inline constexpr int kWidthZoom = 80;

// The picture's size on the screen at `zoom`: nearest integers.
int Zoomed(int size, int zoom);

} // namespace reports
