#pragma once

#include "reports/model/PageLayout.h"
#include "reports/model/WorkTables.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QListWidget;
class QPrinter;
class QRadioButton;

namespace grid {
class TNumberEdit;
}

namespace store {
class TOrvTable;
}

namespace reports {

class TFM_BidPreview;

// What the report dialog needs of the main window.
struct ReportSetup {
    std::string projectType;    // CMN_TYPE
    int subWork = 1;            // the summary row last selected
    std::string dataDir;
    std::string memPath;
    std::string companyName;    // CMN_COMP as read at start-up (CP949)
    std::string subWorkCaption; // the main window's sub-work label (CP949)
    store::TOrvTable* bid = nullptr;
};

// The report dialog "보고서": the report, the first page number, the orientation and the margins;
// OK builds the work table, shows the preview and prints what the preview asks for.
class Tfm_BidRpt : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_BidRpt(const ReportSetup& setup, QWidget* parent = nullptr);
    // Where the PDF file dialog opens: the data directory.
    QString PdfDirectory() const;

    // The report kind of the current choice.
    ReportKind Kind() const { return m_kind; }
    const ReportState& State() const { return m_state; }
    // The context the drawing gets from the current controls.
    ReportContext Context() const;

    // Shows the preview modally; tests answer instead.
    std::function<void(TFM_BidPreview&)> runPreview;
    // Prepares the printer for a print request (with no printer: asks for a PDF file); false
    // cancels. Tests answer instead.
    std::function<bool(QPrinter&)> choosePrinter;

    QListWidget* reportList = nullptr;
    grid::TNumberEdit* firstPageEdit = nullptr;
    QRadioButton* portraitButton = nullptr;
    QRadioButton* landscapeButton = nullptr;
    grid::TNumberEdit* rightEdit = nullptr;
    grid::TNumberEdit* bottomEdit = nullptr;
    grid::TNumberEdit* leftEdit = nullptr;
    grid::TNumberEdit* topEdit = nullptr;
    QCheckBox* splitCheck = nullptr;

    // OK: the chosen report through preview and printing.
    void RunReport();

private:
    void SelectionChanged();
    void SplitToggled(bool checked);
    void Print(const ReportContext& context, int first, int last);
    bool DefaultPrinter(QPrinter& printer);

    ReportSetup m_setup;
    ReportState m_state;
    ReportKind m_kind = kBidStatement;
};

} // namespace reports
