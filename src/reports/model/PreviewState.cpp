/*
 * Keeps the preview's page range, button states and zoom within fixed bounds, and scales sizes by
 * the zoom.
 */
#include "reports/model/PreviewState.h"

#include <cmath>

namespace reports {

PreviewPages SetUpPages(int first, int last)
{
    // A first page of 0 becomes 1, and a last page below the first pulls the first down;
    // SetUpPages(5, 3) gives 3 to 3.
    PreviewPages pages{first == 0 ? 1 : first, last};
    if (pages.last < pages.first)
        pages.first = pages.last;
    return pages;
}

int ClampPage(const PreviewPages& pages, int page)
{
    if (page > pages.last)
        return pages.last;
    if (page < pages.first)
        return pages.first;
    return page;
}

PageButtons ButtonsAt(const PreviewPages& pages, int page)
{
    // A one-page range disables both directions.
    if (pages.first >= pages.last)
        return {false, false};
    if (page >= pages.last)
        return {true, false};
    if (page <= pages.first)
        return {false, true};
    return {true, true};
}

int ZoomIn(int zoom)
{
    // The limit is checked before the step, so values not on the 10-step grid can pass kZoomMax by
    // less than a step.
    return zoom >= kZoomMax ? zoom : zoom + kZoomStep;
}

int ZoomOut(int zoom)
{
    return zoom <= kZoomMin ? zoom : zoom - kZoomStep;
}

int FitZoom(bool landscape)
{
    return landscape ? 70 : 50;
}

int Zoomed(int size, int zoom)
{
    // Scaling goes through double with lround, so 935 at 70 % gives 654.5, which rounds to 655.
    return static_cast<int>(std::lround(size * zoom / 100.0));
}

} // namespace reports
