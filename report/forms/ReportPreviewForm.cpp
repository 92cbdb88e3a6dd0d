/*
 * Runs the preview window: a menu, a tool bar of commands, page and zoom boxes, a status line, and
 * a scroll box holding a PageView over a shared PageSource. Commands, boxes and keys all funnel
 * into goToPage and setZoom. These clamp m_page and m_zoom and call showPage, which hands the
 * 0-based page to the view and refreshes the boxes and command states. Opening a snapshot replaces
 * the source in both the form and the view. Saving writes a PDF or a snapshot of the current
 * source, and printing goes through the setup dialog. The window filters its own controls' keys to
 * add scrolling and page-turning keys.
 */
#include "report/forms/ReportPreviewForm.h"
#include "report/files/Snapshot.h"
#include "report/forms/PageView.h"
#include "report/forms/ReportSetupForm.h"
#include "report/output/ReportOutput.h"
#include "ui_ReportPreviewForm.h"

#include "shell/TApplication.h"
#include "shell/Texts.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace {

// Zoom bounds in percent; every zoom that is set is clamped into them, including the configured
// starting zoom.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 1000;

} // namespace

TReportPreviewForm::TReportPreviewForm(TReportSystem& system, report::ReportPages pages,
                                       QWidget* parent)
    : TReportPreviewForm(system, std::make_shared<report::ReportPages>(std::move(pages)), parent) {}

TReportPreviewForm::TReportPreviewForm(TReportSystem& system,
                                       std::shared_ptr<const report::PageSource> pages,
                                       QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportPreviewForm>()), m_system(system),
      m_pages(std::move(pages)) {
    m_ui->setupUi(this);
    setWindowTitle(system.TitlePreview);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(system.Preview.modal);
    m_zoom = std::clamp(system.Preview.zoom, kMinZoom, kMaxZoom);
    placeControls();
    connectActions();

    // Nothing here catches, so an error reading the first page propagates out of the constructor.
    goToPage(1);
    // Wide enough for the whole tool bar, whatever the style and font.
    ensurePolished();
    ToolBar->ensurePolished();
    // The configured height is kept, while the width grows to at least the tool bar's preferred
    // width.
    resize(system.Preview.size.expandedTo(QSize(ToolBar->sizeHint().width(), 0)));
    setWindowState(system.Preview.windowState);
    if (system.Preview.centered)
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
}

TReportPreviewForm::~TReportPreviewForm() = default;

// What the form file cannot say: the menu bar above the layout, the tool bar's
// commands, the status line in the status bar, the page view in the scroll box.
void TReportPreviewForm::placeControls() {
    MainMenu = m_ui->MainMenu;
    ToolBar = m_ui->ToolBar;
    PageEdit = m_ui->PageEdit;
    PageCountLabel = m_ui->PageCountLabel;
    ZoomEdit = m_ui->ZoomEdit;
    ScrollBox = m_ui->ScrollBox;
    StatusBar = m_ui->StatusBar;
    StatusLabel = m_ui->StatusLabel;

    m_ui->PreviewLayout->setMenuBar(MainMenu);
    placeToolBarCommands();
    // The page box only takes 1 to 999999; goToPage clamps to the real page count anyway.
    PageEdit->setValidator(new QIntValidator(1, 999999, PageEdit));
    PageCountLabel->setContentsMargins(4, 0, 4, 0);
    // The zoom box takes digits and dots; on Return, "125.7" becomes int(125.7) = 125 before
    // clamping.
    ZoomEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), ZoomEdit));
    StatusBar->addWidget(StatusLabel, 1);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    // The view gets its own shared pointer, so the pages live as long as either the form or the
    // view holds them.
    m_view = new report::PageView(m_pages, ScrollBox);
    ScrollBox->setWidget(m_view);
    // Tab stops at the page itself, not at the box around it: a screen
    // reader then has the page's text to read.
    m_view->setFocusPolicy(Qt::StrongFocus);
    ScrollBox->setFocusProxy(m_view);
    watchKeys();
}

// The window sees the keys of its own controls before they do: the page, the
// box around it, the page and zoom boxes, and the window itself. A control
// placed in the window later (a text box, say) gets its keys as typed.
void TReportPreviewForm::watchKeys() {
    // Both the view and the scroll box's viewport are watched, since the focus can be on either.
    const QList<QWidget*> own{this, ScrollBox, ScrollBox->viewport(), m_view, PageEdit, ZoomEdit};
    for (QWidget* w : own)
        w->installEventFilter(this);
}

// uic puts the boxes into the tool bar; the commands go around them.
void TReportPreviewForm::placeToolBarCommands() {
    Ui::ReportPreviewForm& ui = *m_ui;
    // This depends on the form file putting exactly these three actions into the tool bar, in this
    // order.
    const QList<QAction*> boxes = ToolBar->actions(); // page box, page count, zoom box
    QAction* pageBox = boxes.at(0);
    QAction* zoomBox = boxes.at(2);
    // The resulting order is: open, save, print | first, previous, page box, count, next, last |
    // zoom out, zoom box, zoom in, fit width, fit page | exit.
    ToolBar->insertActions(pageBox, {ui.open, ui.save, ui.print});
    ToolBar->insertSeparator(pageBox);
    ToolBar->insertActions(pageBox, {ui.first, ui.previous});
    ToolBar->insertActions(zoomBox, {ui.next, ui.last});
    ToolBar->insertSeparator(zoomBox);
    ToolBar->insertAction(zoomBox, ui.zoomOut);
    ToolBar->addActions({ui.zoomIn, ui.fitWidth, ui.fitPage});
    ToolBar->addSeparator();
    ToolBar->addAction(ui.exit);
}

void TReportPreviewForm::connectActions() {
    // Only named direct children are registered. They are added to the window with a window
    // shortcut context, so their shortcuts work from any control, and they are kept by name for
    // action().
    for (QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (a->objectName().isEmpty())
            continue;
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        m_actions.insert(a->objectName(), a);
    }
    // Their errors (a damaged snapshot, a page that cannot be read, a printer
    // that has gone) go to the default error display, like those of every
    // other handler.
    const auto on = [this](const char* name, std::function<void()> handler) {
        connect(action(name), &QAction::triggered, this, guarded(std::move(handler)));
    };
    on("open", [this] { openFile(); });
    on("save", [this] { saveFile(); });
    on("print", [this] { print(); });
    connect(action("exit"), &QAction::triggered, this, &TReportPreviewForm::close);
    // First and last also scroll to the top or bottom; previous and next leave the scroll position
    // as it is.
    on("first", [this] { goToTop(1); });
    on("previous", [this] { goToPage(m_page - 1); });
    on("next", [this] { goToPage(m_page + 1); });
    on("last", [this] { goToBottom(pageCount()); });
    on("gotoPage", [this] { askPage(); });
    on("zoomIn", [this] { setZoom(m_zoom + m_system.Preview.zoomStep); });
    on("zoomOut", [this] { setZoom(m_zoom - m_system.Preview.zoomStep); });
    on("fitWidth", [this] { fitPageWidth(); });
    on("fitPage", [this] { fitPage(); });
    connect(PageEdit, &QLineEdit::returnPressed, this,
            guarded([this] { goToPage(PageEdit->text().toInt()); }));
    connect(ZoomEdit, &QLineEdit::returnPressed, this,
            guarded([this] { setZoom(int(ZoomEdit->text().toDouble())); }));
    action("print")->setVisible(m_system.AllowPrintFromPreview);
}

void TReportPreviewForm::goToPage(int page) {
    // With 7 pages, 9 becomes 7 and 0 becomes 1. With no pages, max(1, 0) gives page 1, and the
    // view then finds that index out of range and shows blank.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    showPage();
}

void TReportPreviewForm::showPage() {
    // The page number and the commands follow the turn also to a page that
    // cannot be read, so that the operator can turn away from it.
    try {
        m_view->showPage(m_page - 1, m_zoom);
    } catch (...) {
        updateState();
        // The boxes and commands are updated for the new page before its error is passed on.
        throw;
    }
    updateState();
}

void TReportPreviewForm::goToTop(int page) {
    goToPage(page);
    ScrollBox->verticalScrollBar()->setValue(ScrollBox->verticalScrollBar()->minimum());
}

void TReportPreviewForm::goToBottom(int page) {
    goToPage(page);
    // The view has just been resized for the page: the range follows it now.
    QScrollBar* v = ScrollBox->verticalScrollBar();
    // The range is the view's height minus the viewport's, and 0 when the page fits. A 1143-px
    // view in a 600-px viewport gives a maximum of 543.
    v->setRange(0, std::max(0, m_view->height() - ScrollBox->viewport()->height()));
    v->setValue(v->maximum());
}

void TReportPreviewForm::setZoom(int percent) {
    // A zero or negative request is dropped, not clamped. At 30 % with a step of 25, zooming out
    // gives 5, which is raised to 10. At 20 % it gives -5, and the zoom stays at 20.
    if (percent <= 0)
        return;
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    showPage();
}

void TReportPreviewForm::fitPageWidth() {
    const double mmWidth = m_pages->paper().width();
    // The vertical scroll bar's width is set aside even when no bar is shown. A viewport 800 px
    // wide leaves 800 - 20 - 17 = 763 px. A 210 mm page is 793.7 px at 96 dpi, which gives 96 %.
    const int room = ScrollBox->viewport()->width() - 2 * report::PageView::kMargin -
                     ScrollBox->verticalScrollBar()->sizeHint().width();
    setZoom(int(room / (mmWidth * logicalDpiX() / 25.4) * 100));
}

void TReportPreviewForm::fitPage() {
    const QSize room = ScrollBox->viewport()->size() -
                       QSize(2 * report::PageView::kMargin, 2 * report::PageView::kMargin);
    // px is pixels per millimetre per percent of zoom, so each quotient below is already a
    // percentage. For an 800×600 viewport and a 210×297 mm page at 96 dpi, zw ≈ 98.3 and zh ≈
    // 51.7, so the zoom becomes 51.
    const double px = logicalDpiX() / 25.4 / 100;
    const double zw = room.width() / (m_pages->paper().width() * px);
    const double zh = room.height() / (m_pages->paper().height() * px);
    setZoom(int(std::min(zw, zh)));
}

void TReportPreviewForm::updateState() {
    const QString count = QString::number(pageCount());
    PageEdit->setText(QString::number(m_page));
    PageCountLabel->setText(QStringLiteral("of ") + count);
    ZoomEdit->setText(QString::number(m_zoom));
    StatusLabel->setText(QStringLiteral("Page %1 of %2").arg(m_page).arg(count));
    action("first")->setEnabled(m_page > 1);
    action("previous")->setEnabled(m_page > 1);
    // Next and last are disabled on the last page. With no pages the state reads "Page 1 of 0",
    // and all four page commands are disabled.
    action("next")->setEnabled(m_page < pageCount());
    action("last")->setEnabled(m_page < pageCount());
}

void TReportPreviewForm::showPages(std::shared_ptr<const report::PageSource> pages) {
    m_pages = std::move(pages);
    // The view reads the page afresh even when handed the same source, because setPages forgets
    // the page it last read.
    m_view->setPages(m_pages);
    goToPage(1);
}

void TReportPreviewForm::openSnapshot(const QString& fileName) {
    // The file is opened and checked before anything changes, so a failure leaves the old pages
    // and title in place.
    std::shared_ptr<const report::PageSource> pages = report::openSnapshot(fileName);
    setWindowTitle(applicationTitleFromPath(QCoreApplication::applicationFilePath()) +
                   QStringLiteral(" - [ ") + fileName + QStringLiteral(" ]"));
    showPages(std::move(pages));
}

void TReportPreviewForm::saveAs(const QString& fileName) {
    // The suffix is compared case-insensitively. For "report.final.pdf", when no report title is
    // set, the PDF is titled "report.final".
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        report::writePdf(*m_pages, fileName,
                         m_system.ReportTitle.isEmpty() ? QFileInfo(fileName).completeBaseName()
                                                        : m_system.ReportTitle);
    else
        report::saveSnapshot(*m_pages, fileName);
}

void TReportPreviewForm::openFile() {
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open File"), QString(),
        QStringLiteral("Report Snapshot Files (*.rsf);;All Files (*)"));
    if (!name.isEmpty())
        openSnapshot(name);
}

void TReportPreviewForm::saveFile() {
    const QString rsf = QStringLiteral("Report Snapshot Files (*.rsf)");
    const QString pdf = QStringLiteral("Portable Document Format (*.pdf)");
    QFileDialog dialog(this, QString(), QString(), rsf + QStringLiteral(";;") + pdf);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rsf"));
    // A name typed without an extension gets the suffix of the filter chosen last.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, pdf](const QString& f) {
        dialog.setDefaultSuffix(f == pdf ? QStringLiteral("pdf") : QStringLiteral("rsf"));
    });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveAs(dialog.selectedFiles().front());
}

void TReportPreviewForm::print() {
    TReportSetupForm setup(m_system, pageCount(), this);
    // Nothing happens when the setup is cancelled or no printer was chosen.
    if (setup.exec() != QDialog::Accepted || !m_system.SelectedPrinter)
        return;
    QPrinter& printer = m_system.printerToPrintOn();
    // Duplex is changed only when one is configured; otherwise the printer keeps its own setting.
    if (m_system.Duplex)
        printer.setDuplex(*m_system.Duplex);
    report::printPages(*m_pages, printer, setup.chosenPages(), m_system.Copies, m_system.Collate);
}

void TReportPreviewForm::askPage() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Go to Page"),
                                               QStringLiteral("Enter page to move to:"),
                                               QLineEdit::Normal, QString::number(m_page), &ok);
    if (!ok)
        return;
    // Surrounding spaces are trimmed; goToPage clamps numbers that are out of range.
    const int page = text.trimmed().toInt(&ok);
    if (ok) // a non-number is ignored
        goToPage(page);
}

bool TReportPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting the ShortcutOverride makes Qt deliver Ctrl+Home or Ctrl+End as a key press, which
    // reaches handleKey, instead of firing the action.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+Home and Ctrl+End are the first and last page's shortcuts, but
        // they also scroll to the top and bottom, even on that page already:
        // the key is taken here rather than by the (maybe disabled) action.
        const bool ctrlHomeEnd = (key->modifiers() & Qt::ControlModifier) &&
                                 (key->key() == Qt::Key_Home || key->key() == Qt::Key_End);
        if (ctrlHomeEnd)
            event->accept();
        return ctrlHomeEnd;
    }
    // True consumes the key; false lets the watched control or the shortcuts have it.
    return handleKey(key);
}

void TReportPreviewForm::scrollBy(int dx, int dy) {
    QScrollBar* h = ScrollBox->horizontalScrollBar();
    QScrollBar* v = ScrollBox->verticalScrollBar();
    h->setValue(h->value() + dx);
    v->setValue(v->value() + dy);
}

bool TReportPreviewForm::handleKey(QKeyEvent* key) {
    // The keypad modifier is ignored, so keypad keys act like the main keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    QScrollBar* v = ScrollBox->verticalScrollBar();
    const int step = v->singleStep() * 3;
    const int pageHeight = ScrollBox->viewport()->height();
    const int pageWidth = ScrollBox->viewport()->width();
    switch (key->key()) {
    case Qt::Key_Home:
        if (ctrl)
            goToTop(1);
        else
            v->setValue(v->minimum());
        return true;
    case Qt::Key_End:
        if (ctrl)
            goToBottom(pageCount());
        else
            v->setValue(v->maximum());
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl)
            return false; // page-moving shortcuts
        // Page Up and Page Down scroll by one viewport height.
        scrollBy(0, key->key() == Qt::Key_PageUp ? -pageHeight : pageHeight);
        return true;
    case Qt::Key_Down:
        // Down at the bottom of a page turns to the next page and shows its top. Up at the top
        // turns to the previous page and shows its bottom.
        if (v->value() >= v->maximum() && m_page < pageCount()) {
            goToPage(m_page + 1);
            v->setValue(v->minimum());
        } else {
            scrollBy(0, step);
        }
        return true;
    case Qt::Key_Up:
        if (v->value() <= v->minimum() && m_page > 1) {
            goToPage(m_page - 1);
            v->setValue(v->maximum());
        } else {
            scrollBy(0, -step);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Plain Left and Right are left to the control. Ctrl moves three steps, and Ctrl+Shift
        // moves one viewport width.
        if (!ctrl)
            return false;
        scrollBy((key->key() == Qt::Key_Left ? -1 : 1) * (shift ? pageWidth : step), 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // These keys go on to the focused control or the dialog: confirming a box, editing it,
        // closing, or moving focus.
        return false;
    default:
        break;
    }
    // Other Ctrl combinations are left for the actions' shortcuts.
    if (ctrl)
        return false;
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    const QChar ch = text.front();
    // Digits and dots pass through, so they can be typed into the page and zoom boxes; on the view
    // itself they do nothing.
    if (ch.isDigit() || ch == u'.')
        return false; // for the page and zoom boxes
    // The letter commands work in either case because the character is upper-cased first.
    switch (ch.toUpper().unicode()) {
    case u'B':
        goToPage(1);
        break;
    case u'E':
        goToPage(pageCount());
        break;
    case u'N':
        goToPage(m_page + 1);
        break;
    case u'P':
        goToPage(m_page - 1);
        break;
    case u'F':
        fitPage();
        break;
    case u'W':
        fitPageWidth();
        break;
    case u'X':
        close();
        break;
    case u'+':
        setZoom(m_zoom + m_system.Preview.zoomStep);
        break;
    case u'-':
        setZoom(m_zoom - m_system.Preview.zoomStep);
        break;
    default:
        break; // every other character is discarded
    }
    // Every printable key that gets this far is consumed, whether or not it matched a command.
    return true;
}
