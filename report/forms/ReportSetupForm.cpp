/*
 * Builds the output options dialog around a TReportSystem. The constructor fills the output page
 * from the system's current choices. When given a page count it also fills the range page;
 * otherwise it deletes that page and hides the tab bar. updateControls runs after every
 * destination toggle and file-name edit to enable only what applies. accept checks the range, then
 * writes destination, format, file name, copies, collate and duplex back into the system.
 * chosenPages is read afterwards. printerSetup may replace the system's selected printer while the
 * dialog is open.
 */
#include "report/forms/ReportSetupForm.h"
#include "report/output/ReportOutput.h"
#include "shell/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Combo order of the formats. browse lists its filters in this same order after "All Files", and
// accept reads the format back from each item's data.
constexpr TReportFileFormat kFormats[] = {TReportFileFormat::ffRSF, TReportFileFormat::ffPRN,
                                          TReportFileFormat::ffPDF};

// The default pattern admits digits only, and also the empty string. The edit given as parent owns
// the validator.
QRegularExpressionValidator* digitsOnly(QObject* parent, const char* pattern = "[0-9]*") {
    return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)),
                                           parent);
}

} // namespace

TReportSetupForm::TReportSetupForm(TReportSystem& system, int pageCount, QWidget* parent)
    : QDialog(parent), m_system(system), m_pageCount(pageCount) {
    setupUi(this);
    setWindowTitle(system.TitleSetup);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    fillOutputPage();
    const bool printing = pageCount > 0;
    // The range tab adds 26 pixels: the buttons move down by it and the fixed height grows from
    // 242 to 268.
    const int top = printing ? 26 : 0;
    if (printing) {
        fillRangePage();
        PageControl->setCurrentWidget(RangePage);
        PageControl->resize(295, 240);
        for (QPushButton* b : {bbtnOK, CancelBB, SetupBB})
            b->move(b->x(), b->y() + top);
    } else {
        // The range controls are set to null along with their page. chosenPages returns before
        // touching them because m_pageCount is not above 0 here.
        delete RangePage;
        RangePage = nullptr;
        AllRB = SelectionRB = PagesRB = nullptr;
        SelectionED = FromED = ToED = nullptr;
        PageControl->tabBar()->hide();
        PageControl->setDocumentMode(true);
    }
    setFixedSize(295, 242 + top);

    for (QRadioButton* rb : {PrinterRB, PreviewRB, FileRB})
        connect(rb, &QRadioButton::toggled, this, &TReportSetupForm::updateControls);
    connect(editFileName, &QLineEdit::textChanged, this, &TReportSetupForm::updateControls);
    connect(sbtnBrowse, &QToolButton::clicked, this, &TReportSetupForm::browse);
    connect(bbtnOK, &QPushButton::clicked, this, &TReportSetupForm::accept);
    connect(CancelBB, &QPushButton::clicked, this, &TReportSetupForm::reject);
    connect(SetupBB, &QPushButton::clicked, this, &TReportSetupForm::printerSetup);

    // Centres the dialog on the available area of its screen.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Sets the first enabled state; the connections above keep it current afterwards.
    updateControls();
}

// The system's choices; the layout and captions come from the form file.
void TReportSetupForm::fillOutputPage() {
    PrinterLabel->setText(reportPrinterLabel(m_system.SelectedPrinter));
    CopiesED->setText(QString::number(m_system.Copies));
    CopiesED->setValidator(digitsOnly(CopiesED));
    CollateCK->setChecked(m_system.Collate);
    // An explicit Duplex choice in the system decides the box. Without one the box follows the
    // selected printer's own mode, and stays unchecked when no printer is selected.
    const bool printerDuplex =
        m_system.Duplex
            ? *m_system.Duplex != QPrinter::DuplexNone
            : (m_system.SelectedPrinter && m_system.printer().duplex() != QPrinter::DuplexNone);
    DuplexCK->setChecked(printerDuplex);
    editFileName->setText(m_system.OutputFileName);
    for (TReportFileFormat f : kFormats)
        cboxFormat->addItem(reportFileFormatCaption(f), int(f));
    // The format starts at the first entry whatever FileFormat the system holds.
    cboxFormat->setCurrentIndex(0);

    const bool havePrinter = m_system.SelectedPrinter.has_value();
    const bool printing = m_pageCount > 0;
    // When printing from the preview, only the printer destination can be enabled.
    PrinterRB->setEnabled(havePrinter && m_system.SetupOptions.destPrinter);
    FileRB->setEnabled(havePrinter && m_system.SetupOptions.destFile && !printing);
    PreviewRB->setEnabled(m_system.SetupOptions.destPreview && !printing);
    // Printing forces the printer. With no printer, preview is checked even if the system asks for
    // the printer. Otherwise ReportDest decides, and any value other than preview or printer means
    // file.
    if (printing)
        PrinterRB->setChecked(true);
    else if (!havePrinter || m_system.ReportDest == TReportDest::rdPreview)
        PreviewRB->setChecked(true);
    else if (m_system.ReportDest == TReportDest::rdPrinter)
        PrinterRB->setChecked(true);
    else
        FileRB->setChecked(true);
}

// For 12 pages, Selection starts as "1-12" and To as "12". From stays empty, which reads as 0 and
// is raised to 1 in chosenPages.
void TReportSetupForm::fillRangePage() {
    const QString count = QString::number(m_pageCount);
    SelectionED->setText(QStringLiteral("1-") + count);
    SelectionED->setValidator(digitsOnly(SelectionED, "[0-9,\\-]*"));
    FromED->setValidator(digitsOnly(FromED));
    ToED->setText(count);
    ToED->setValidator(digitsOnly(ToED));
}

void TReportSetupForm::updateControls() {
    const bool file = FileRB->isChecked();
    const bool printer = PrinterRB->isChecked();
    const bool havePrinter = m_system.SelectedPrinter.has_value();
    editFileName->setEnabled(file);
    sbtnBrowse->setEnabled(file);
    cboxFormat->setEnabled(file);
    // Copies, collate and duplex apply only to the printer, and each also needs its SetupOptions
    // flag.
    CopiesED->setEnabled(printer && m_system.SetupOptions.copies);
    CollateCK->setEnabled(printer && m_system.SetupOptions.collate);
    DuplexCK->setEnabled(printer && m_system.SetupOptions.duplex);
    SetupBB->setEnabled(!file && havePrinter && m_system.SetupOptions.printerSetup);
    // File output with a blank name, such as "  ", disables OK. When printing from the preview, OK
    // also needs a printer.
    bool okAllowed = !(file && editFileName->text().trimmed().isEmpty());
    if (m_pageCount > 0)
        okAllowed = okAllowed && havePrinter; // nothing to print on
    bbtnOK->setEnabled(okAllowed);
}

void TReportSetupForm::browse() {
    QStringList filters{QStringLiteral("All Files (*)")};
    for (TReportFileFormat f : kFormats)
        filters << QStringLiteral("%1 (*.%2)")
                       .arg(reportFileFormatCaption(f),
                            reportOutputFileName(QStringLiteral("x"), f).section(u'.', -1));
    QString chosenFilter;
    const QString name = QFileDialog::getSaveFileName(
        this, QString(), editFileName->text(), filters.join(QStringLiteral(";;")), &chosenFilter);
    if (name.isEmpty())
        return;
    editFileName->setText(name);
    // Subtracts 1 because "All Files" comes first. Picking it gives -1, and an unmatched filter
    // gives -2; both leave the format unchanged.
    const int index = int(filters.indexOf(chosenFilter)) - 1;
    if (index >= 0)
        cboxFormat->setCurrentIndex(index);
}

void TReportSetupForm::printerSetup() {
    QPrintDialog dialog(&m_system.printer(), this);
    // Only an accepted dialog with a printer name can change SelectedPrinter, matched by device
    // name among installed printers. With no match the old selection stays, and the label is
    // refreshed either way.
    if (dialog.exec() == QDialog::Accepted && !m_system.printer().printerName().isEmpty()) {
        const QString name = m_system.printer().printerName();
        for (const TReportPrinter& p : installedReportPrinters())
            if (p.device == name)
                m_system.SelectedPrinter = p;
    }
    PrinterLabel->setText(reportPrinterLabel(m_system.SelectedPrinter));
}

// Example with 12 pages, From "3" and To "20": the span is 3 to 12. A To below From, or From above
// 12, gives an empty span.
std::vector<int> TReportSetupForm::chosenPages() const {
    std::vector<int> all;
    for (int p = 1; p <= m_pageCount; ++p)
        all.push_back(p);
    // The page-count test comes first, so AllRB is not read when it is null.
    if (m_pageCount <= 0 || AllRB->isChecked())
        return all;
    if (SelectionRB->isChecked())
        return report::parsePageSelection(SelectionED->text(), m_pageCount);
    std::vector<int> span;
    for (int p = std::max(1, FromED->text().toInt());
         p <= std::min(ToED->text().toInt(), m_pageCount); ++p)
        span.push_back(p);
    return span;
}

// A range that holds no page of the report would print a blank sheet without
// a word: the dialog says so and stays open instead.
void TReportSetupForm::tellRangeIsEmpty() {
    MessageBoxRequest box;
    box.text = QStringLiteral("No pages to print in this range. The report has pages 1 to %1.")
                   .arg(m_pageCount);
    box.caption = windowTitle();
    box.icon = QMessageBox::Warning;
    showMessageBox(box);
}

// Re-checks OK's state so that a call while OK is disabled changes nothing.
void TReportSetupForm::accept() {
    if (!bbtnOK->isEnabled())
        return;
    // An empty range keeps the dialog open after the warning.
    if (m_pageCount > 0 && chosenPages().empty()) {
        tellRangeIsEmpty();
        return;
    }
    if (FileRB->isChecked()) {
        m_system.ReportDest = TReportDest::rdFile;
        m_system.FileFormat = TReportFileFormat(cboxFormat->currentData().toInt());
        m_system.OutputFileName = reportOutputFileName(editFileName->text(), m_system.FileFormat);
    } else {
        m_system.ReportDest =
            PrinterRB->isChecked() ? TReportDest::rdPrinter : TReportDest::rdPreview;
        // Printer and preview carry no output file name.
        m_system.OutputFileName.clear();
    }
    bool ok = false;
    // Text that is not a number, such as an empty box, leaves Copies unchanged.
    const int copies = CopiesED->text().toInt(&ok);
    if (ok)
        m_system.Copies = copies;
    m_system.Collate = CollateCK->isChecked();
    // Unchecked stores DuplexNone. Checked keeps an explicit mode other than None; otherwise it
    // takes the printer's own mode, or DuplexAuto when that is None.
    if (!DuplexCK->isChecked())
        m_system.Duplex = QPrinter::DuplexNone;
    else if (!m_system.Duplex || *m_system.Duplex == QPrinter::DuplexNone) {
        // keep the printer's own duplex mode when it has one
        const QPrinter::DuplexMode own = m_system.printer().duplex();
        m_system.Duplex = own != QPrinter::DuplexNone ? own : QPrinter::DuplexAuto;
    }
    QDialog::accept();
}
