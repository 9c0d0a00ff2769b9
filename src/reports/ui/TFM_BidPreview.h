#pragma once

#include "reports/model/PageLayout.h"
#include "reports/model/PreviewState.h"

#include <QDialog>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace grid {
class TNumberEdit;
}

namespace reports {

class PagePaintBox;

// The print preview "미리보기": one page at a time, zoom, paging, a print range and the print
// request that the report dialog carries out after the preview has closed.
class TFM_BidPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFM_BidPreview(QWidget* parent = nullptr);
    ~TFM_BidPreview() override;

    // Set by the report dialog before showing: printed sideways, the picture of the paper, and
    // the page source (the report's drawing of one page).
    bool landscape = true;
    PageSize picture{935, 661};
    std::function<ReportPage(int page)> drawPage;

    // A tabular report: first and last page as typed or read, the page shown first.
    void SetUpTable(int firstPage, int lastPage, int pageToShow);
    void SetUpCover();

    // Result: the print request and its range.
    bool PrintRequested() const { return m_printRequested; }
    int RangeFirst() const { return m_rangeFirst; }
    int RangeLast() const { return m_rangeLast; }

    int Zoom() const { return m_zoom; }
    int CurrentPage() const { return m_current; }
    const ReportPage& Page() const { return m_page; }

    // Commands of the tool bar and keys.
    void ZoomInCommand();
    void ZoomOutCommand();
    void FitCommand();
    void WidthCommand();
    void GoToPage(int page);
    void PrintCommand();

    // Controls, by role.
    QToolButton* closeButton = nullptr;
    QToolButton* printButton = nullptr;
    QToolButton* fitButton = nullptr;
    QToolButton* widthButton = nullptr;
    QToolButton* zoomInButton = nullptr;
    QToolButton* zoomOutButton = nullptr;
    QToolButton* firstButton = nullptr;
    QToolButton* priorButton = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* lastButton = nullptr;
    grid::TNumberEdit* fromEdit = nullptr;
    grid::TNumberEdit* toEdit = nullptr;
    grid::TNumberEdit* goToEdit = nullptr;
    grid::TNumberEdit* pageNumberEdit = nullptr;
    grid::TNumberEdit* copiesEdit = nullptr;
    QLabel* pageNumberLabel = nullptr;
    QLabel* currentLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QScrollArea* scrollBox = nullptr;
    PagePaintBox* paintBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Repaint();
    void GoToEdited();
    void RangeEdited(grid::TNumberEdit* edit);
    void SetButtons(int page);
    void Drag(const QPoint& pos);

    PreviewPages m_pages;
    int m_zoom = 100;
    int m_current = 1;
    bool m_printRequested = false;
    int m_rangeFirst = 1;
    int m_rangeLast = 1;
    QPoint m_dragPoint;
    ReportPage m_page;
    bool m_hasPage = false;
};

// The page shown at the preview's zoom.
class PagePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PagePaintBox(QWidget* parent = nullptr) : QWidget(parent) {}
    void Show(const ReportPage* page, PageSize picture, int zoom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportPage* m_page = nullptr;
    PageSize m_picture;
    int m_zoom = 100;
};

} // namespace reports
