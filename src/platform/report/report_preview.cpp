/*
 * Shows a report page by page in a modal dialog and prints it. ReportPages lays pages out on
 * demand through a ReportPager and keeps at most MaxKeptPages of them, those nearest the page in
 * view; it restarts the pager from page 0 to rebuild a page it let go. When built from a finished
 * ReportDocument, it simply holds every page. ReportPreview asks ReportPages for the current page,
 * renders it as an image at the chosen zoom, and counts the remaining pages a few at a time from
 * the event loop. PreviewReport opens the dialog unless a PreviewRecorder is active; in that case
 * the document goes to the innermost recorder instead.
 */
#include "platform/report/report_preview.h"

#include "platform/report/report.h"
#include "platform/text/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <limits>

namespace platform {

namespace {
// The innermost live recorder. Each recorder stacks itself over the previous one and puts it back
// when destroyed.
PreviewRecorder *currentRecorder = nullptr;

// Pages laid out between two turns of the event loop while the preview
// counts the pages of a long report.
constexpr int PagesPerTurn = 5;
// Asks for the last page, whatever the count.
constexpr int LastPage = std::numeric_limits<int>::max();
}

// ------------------------------------------------------------------ pages

ReportPages::ReportPages(Report &report) : m_report(&report)
{
    m_title = report.reportTitle();
    m_pageSize = report.pageSize();
    // Creates the first pager; no page is laid out yet.
    restart();
}

ReportPages::ReportPages(const ReportDocument &document) : m_title(document.title)
{
    if (!document.pages.isEmpty())
        m_pageSize = document.pages.first().size;
    // Every page is kept whatever MaxKeptPages is. keepNear runs only from layOutNext, which
    // returns at once when there is no report.
    for (int i = 0; i < document.pages.size(); ++i)
        m_kept.emplace(i, document.pages.at(i));
    m_known = m_next = int(document.pages.size());
    m_complete = true;
}

ReportPages::~ReportPages() = default;

void ReportPages::restart()
{
    // The old pager is destroyed before the new one is built, so two pagers never run over the
    // report at once.
    m_pager.reset();
    m_pager = std::make_unique<ReportPager>(*m_report, m_stamp);
    m_stamp = m_pager->stamp(); // later runs print the same time
    m_next = 0;
    ++m_runs;
}

bool ReportPages::layOutNext()
{
    if (!m_report)
        return false;
    if (!m_pager || !m_pager->isRunning())
        restart(); // another printing of the report stopped ours
    ReportPage page;
    if (!m_pager->nextPage(page)) {
        // The pager ran out, so the total is the number of pages laid out in this run.
        m_complete = true;
        m_known = m_next;
        return false;
    }
    const int index = m_next++;
    // On a rerun after restart, m_known does not shrink, so it stays the furthest page ever
    // reached.
    m_known = std::max(m_known, m_next);
    m_kept[index] = std::move(page);
    // Trims around the page in view, not the page just made, so counting ahead does not evict what
    // is on screen.
    keepNear(m_focus);
    return true;
}

// Drops the pages furthest from the one in view once too many are kept.
void ReportPages::keepNear(int index)
{
    while (int(m_kept.size()) > MaxKeptPages) {
        auto first = m_kept.begin();
        auto last = std::prev(m_kept.end());
        // Example: with pages 3 to 12 kept and index 10, |3−10| = 7 ≥ |12−10| = 2, so page 3 is
        // dropped. On a tie, the lowest page goes.
        if (std::abs(first->first - index) >= std::abs(last->first - index))
            m_kept.erase(first);
        else
            m_kept.erase(last);
    }
}

const ReportPage *ReportPages::page(int index)
{
    if (index < 0)
        return nullptr;
    // Set even on a miss, so the trimming during the layout below centres on this page.
    m_focus = index;
    if (auto it = m_kept.find(index); it != m_kept.end())
        return &it->second;
    // When the count is final, asking past the end finds nothing without laying out anything.
    if (!m_report || (m_complete && index >= m_known))
        return nullptr;
    // Pages are produced only forward. A dropped page before m_next needs a fresh run from page 0,
    // for example page 2 when m_next is 9.
    if (index < m_next || (m_pager && !m_pager->isRunning()))
        restart(); // a page let go earlier is laid out again
    // Lays out every page up to index; for example, index 7 with m_next at 3 lays out pages 3 to
    // 7.
    while (m_next <= index) {
        if (!layOutNext())
            return nullptr;
    }
    auto it = m_kept.find(index);
    return it == m_kept.end() ? nullptr : &it->second;
}

bool ReportPages::layOutMore(int pages)
{
    if (m_complete)
        return false;
    // Continue from the furthest page reached.
    if (m_next < m_known || (m_pager && !m_pager->isRunning())) {
        restart();
        // m_next falls behind m_known when page() went back and restarted. These pages are
        // replayed up to the furthest point before new pages are made.
        while (m_next < m_known && layOutNext()) {
        }
    }
    for (int i = 0; i < pages && !m_complete; ++i)
        layOutNext();
    // True while pages remain to be laid out.
    return !m_complete;
}

int ReportPages::pageCount()
{
    // Blocks until the whole report is laid out, 50 pages per call.
    while (layOutMore(50)) {
    }
    return m_known;
}

ReportDocument ReportPages::document()
{
    ReportDocument document;
    document.title = m_title;
    // Walks from page 0 until page() finds nothing. page() rebuilds any dropped page, so the copy
    // holds every page even though at most MaxKeptPages are cached at once.
    for (int i = 0;; ++i) {
        const ReportPage *p = page(i);
        if (!p)
            break;
        document.pages.append(*p);
    }
    // Later trimming centres on the first page again.
    m_focus = 0;
    return document;
}

// ------------------------------------------------------------------ preview

ReportPreview::ReportPreview(Report &report, QWidget *parent)
    : QDialog(parent), m_pages(std::make_unique<ReportPages>(report))
{
    build();
}

ReportPreview::ReportPreview(const ReportDocument &document, QWidget *parent)
    : QDialog(parent), m_pages(std::make_unique<ReportPages>(document))
{
    build();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::build()
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_pages->title());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // A tall window for an A4 page, but never taller or wider than the
    // screen's free area (the buttons would fall off a small screen).
    QSize size(900, 1000);
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 40));
    resize(size);
    // The printer takes the first page's size and the title before the print dialog ever opens.
    SetupReportDevice(m_pages->title(), m_pages->pageSize(), &m_printer);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbPreview"));
    auto icon = [](const char *name) {
        return QIcon(QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png")
                         .arg(QLatin1String(name)));
    };
    auto action = [&](const char *iconName, const QString &text, auto slot) {
        QAction *a = m_toolBar->addAction(icon(iconName), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Zoom modes: 0 fits the width, 1 fits the whole page, and 2 uses m_factor as set by zoomIn
    // and zoomOut.
    action("zoom-fit-width", QStringLiteral("Ajustar à largura"), [this] { setZoom(0, 1); });
    action("zoom-fit-page", QStringLiteral("Página inteira"), [this] { setZoom(1, 1); });
    action("zoom-in", QStringLiteral("Ampliar (Ctrl++)"), [this] { zoomIn(); });
    action("zoom-out", QStringLiteral("Reduzir (Ctrl+-)"), [this] { zoomOut(); });
    m_toolBar->addSeparator();
    action("go-first", QStringLiteral("Primeira página"), [this] { setCurrentPage(1); });
    action("go-previous", QStringLiteral("Página anterior"), [this] { setCurrentPage(currentPage() - 1); });
    m_pageNumber = new QSpinBox(m_toolBar);
    m_pageNumber->setObjectName(QStringLiteral("spnPagina"));
    // The upper bound grows in updateCount as pages are counted.
    m_pageNumber->setRange(1, 1);
    // The value is reported only on Enter or focus loss, so typing 12 does not first jump to page
    // 1.
    m_pageNumber->setKeyboardTracking(false);
    // The page box takes digits and Enter; the page keys turn the pages
    // even with the focus in it (it has the focus when the preview opens).
    m_pageNumber->installEventFilter(this);
    m_toolBar->addWidget(m_pageNumber);
    m_pageCount = new QLabel(m_toolBar);
    m_pageCount->setObjectName(QStringLiteral("lblPaginas"));
    m_toolBar->addWidget(m_pageCount);
    action("go-next", QStringLiteral("Próxima página"), [this] { setCurrentPage(currentPage() + 1); });
    action("go-last", QStringLiteral("Última página"), [this] { setCurrentPage(LastPage); });
    m_toolBar->addSeparator();
    action("printer", QStringLiteral("Imprimir"), [this] { print(); });
    // Values set by the preview itself match the current page and are ignored.
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int number) {
        if (number != currentPage())
            setCurrentPage(number);
    });

    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("lblPagina"));
    m_pageView->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPagina"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_pageView);
    // The label keeps the image's size, so scroll bars appear when the page is larger than the
    // view.
    m_scroll->setWidgetResizable(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    // The first page is laid out now; the others as they are asked for.
    m_pages->page(0);
    updateCount();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Drawn once the dialog is shown, when the viewport has the size the fit modes need.
    showPage();
    // The pages are counted between the user's actions, a few at a time,
    // once whatever waits for the window to show has run.
    if (!m_counting && !m_pages->isComplete()) {
        m_counting = true;
        // A zero timer runs countMore on the next turn of the event loop.
        QTimer::singleShot(0, this, &ReportPreview::countMore);
    }
}

void ReportPreview::countMore()
{
    // Counting stops while the dialog is hidden; showEvent starts it again.
    if (!isVisible()) {
        m_counting = false;
        return;
    }
    try {
        // A layout failure stops the counting and is shown in a message, so nothing is thrown into
        // the event loop.
        m_pages->layOutMore(PagesPerTurn);
    } catch (const Error &error) {
        m_counting = false;
        MessageDlg(error.message(), mtError, mbOK);
        return;
    } catch (const std::exception &error) {
        m_counting = false;
        MessageDlg(QString::fromUtf8(error.what()), mtError, mbOK);
        return;
    }
    updateCount();
    if (m_pages->isComplete())
        m_counting = false;
    else
        QTimer::singleShot(0, this, &ReportPreview::countMore);
}

void ReportPreview::updateCount()
{
    // At least 1, so the spin box keeps a valid range before any page is known.
    const int known = std::max(1, m_pages->knownPageCount());
    // Signals are blocked so that setting the value does not call setCurrentPage again.
    m_pageNumber->blockSignals(true);
    m_pageNumber->setRange(1, known);
    m_pageNumber->setValue(currentPage());
    m_pageNumber->blockSignals(false);
    // A trailing ellipsis marks a count that is still growing.
    m_pageCount->setText(m_pages->isComplete() ? QStringLiteral(" / %1 ").arg(known)
                                               : QStringLiteral(" / %1… ").arg(known));
}

void ReportPreview::setCurrentPage(int number)
{
    try {
        // Numbers are 1-based, and anything below 1 means the first page. A number past the end
        // finds no page and falls back to the last known page; for LastPage on an uncounted
        // report, page() lays out everything first.
        int index = std::max(0, number - 1);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ReportPage *page = m_pages->page(index);
        if (!page && index > 0) {
            index = std::max(0, m_pages->knownPageCount() - 1);
            page = m_pages->page(index);
        }
        QApplication::restoreOverrideCursor();
        m_current = index;
    } catch (...) {
        // The wait cursor is always restored, even when the error is passed on.
        QApplication::restoreOverrideCursor();
        throw;
    }
    updateCount();
    showPage();
}

void ReportPreview::setZoom(int mode, qreal factor)
{
    m_zoomMode = mode;
    // The factor is kept between 0.1 and 8 times the screen resolution.
    m_factor = std::clamp<qreal>(factor, 0.1, 8.0);
    showPage();
}

void ReportPreview::showPage()
{
    if (!m_pageView)
        return;
    const ReportPage *page = m_pages->page(m_current);
    if (!page) {
        m_pageView->clear();
        return;
    }
    // The page drawn at the resolution that gives the chosen size.
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    const qreal screenDpi = logicalDpiX();
    qreal dpi = screenDpi * m_factor;
    if (m_zoomMode == 0)
        dpi = room.width() * 25.4 / page->size.width();
    else if (m_zoomMode == 1)
        dpi = std::min(room.width() * 25.4 / page->size.width(), room.height() * 25.4 / page->size.height());
    if (m_zoomMode != 2)
        m_factor = dpi / screenDpi;
    // Never below 10 dpi.
    const QImage image = RenderReportPage(*page, std::max(10, int(std::lround(dpi))));
    m_pageView->setPixmap(QPixmap::fromImage(image));
    m_pageView->resize(image.size());
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the fit modes depend on the window size.
    if (m_zoomMode != 2 && isVisible())
        showPage();
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pageNumber && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // Sent to the dialog, so the page keys turn pages instead of stepping the spin box.
            keyPressEvent(key);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // In the page box Home and End go to the first and last page
            // (there is nothing to move through in a page number).
            setCurrentPage(key->key() == Qt::Key_Home ? 1 : LastPage);
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Minus:
            // Without Ctrl, the key goes into the box as typed.
            if (ctrl) {
                keyPressEvent(key);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // Ctrl++ (also Ctrl+=, the same key unshifted) and Ctrl+- zoom as the
    // tool bar does.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            zoomIn();
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            zoomOut();
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(currentPage() - 1);
        return;
    case Qt::Key_Home:
        // Outside the page box, only Ctrl+Home and Ctrl+End jump to the ends.
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(LastPage);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

std::vector<int> ReportPreview::pagesToPrint(const QPrinter *target)
{
    // Every page is counted first, so the range limits are final.
    const int count = m_pages->pageCount();
    std::vector<int> chosen; // from 0
    switch (target->printRange()) {
    case QPrinter::CurrentPage:
        chosen.push_back(std::min(m_current, count - 1));
        break;
    case QPrinter::PageRange: {
        const QPageRanges ranges = target->pageRanges();
        // Numbers are 1-based as in the dialog; an empty range list selects every page.
        for (int number = 1; number <= count; ++number)
            if (ranges.isEmpty() || ranges.contains(number))
                chosen.push_back(number - 1);
        break;
    }
    default:
        for (int index = 0; index < count; ++index)
            chosen.push_back(index);
        break;
    }
    // Last page first, when asked: a PDF file is written in the order the
    // pages are painted (a CUPS printer turns the order itself).
    if (target->pageOrder() == QPrinter::LastPageFirst && target->outputFormat() == QPrinter::PdfFormat)
        std::reverse(chosen.begin(), chosen.end());
    // A printer that makes no copies of its own (a PDF file, a printer
    // without a spooler) gets each copy painted.
    const int copies = target->supportsMultipleCopies() ? 1 : std::max(1, target->copyCount());
    std::vector<int> order;
    order.reserve(chosen.size() * size_t(copies));
    // Example: pages 0 and 1 with 2 copies give 0,1,0,1 when collated and 0,0,1,1 otherwise.
    if (target->collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            order.insert(order.end(), chosen.begin(), chosen.end());
    } else {
        for (int index : chosen)
            order.insert(order.end(), size_t(copies), index);
    }
    return order;
}

void ReportPreview::paint(QPrinter *target)
{
    // Painting runs inside the dialog's event handling: a failure is shown
    // here rather than thrown across the event loop.
    try {
        const std::vector<int> order = pagesToPrint(target);
        size_t next = 0;
        PaintReport(
            [this, &order, &next](ReportPage &page) {
                // Each page is fetched as the printer asks for it, so pages dropped from the cache
                // are rebuilt on the way.
                const ReportPage *p = next < order.size() ? m_pages->page(order[next]) : nullptr;
                if (!p)
                    return false;
                page = *p;
                ++next;
                return true;
            },
            target);
        // Printing moved the cache's focus, so it returns to the page in view.
        m_pages->page(m_current);
    } catch (const Error &error) {
        MessageDlg(error.message(), mtError, mbOK);
    }
}

void ReportPreview::print()
{
    // The dialog offers the pages there are: the rest is counted first.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Waits for the whole report to be laid out.
        m_pages->pageCount();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    updateCount();
    // Counting left the cache around the last pages, so it is refocused on the page in view.
    m_pages->page(m_current);
    QPrintDialog dialog(&m_printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setMinMax(1, std::max(1, m_pages->knownPageCount()));
    // Cancelling leaves without printing.
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    paint(&m_printer);
    QApplication::restoreOverrideCursor();
}

void ReportPreview::zoomIn()
{
    // Each step is 25%; for example, a factor of 1.0 becomes 1.25 and then 1.5625.
    setZoom(2, m_factor * 1.25);
}

void ReportPreview::zoomOut()
{
    setZoom(2, m_factor / 1.25);
}

// ------------------------------------------------------------------ showing

void PreviewReport(Report &report, QWidget *parent)
{
    if (PreviewRecorder *recorder = PreviewRecorder::current()) {
        // While a recorder is active, the report is rendered whole and handed over instead of
        // being shown.
        recorder->record(report.render());
        return;
    }
    ReportPreview preview(report, parent ? parent : QApplication::activeWindow());
    // The constructor already laid out page 0. If that ended the report with no pages, no dialog
    // is shown.
    if (preview.pages().isComplete() && preview.pages().knownPageCount() == 0)
        return;
    ExecModal(&preview);
}

void PreviewReport(const ReportDocument &document, QWidget *parent)
{
    if (PreviewRecorder *recorder = PreviewRecorder::current()) {
        recorder->record(document);
        return;
    }
    // A document with no pages opens no dialog.
    if (document.pages.isEmpty())
        return;
    ReportPreview preview(document, parent ? parent : QApplication::activeWindow());
    ExecModal(&preview);
}

PreviewRecorder::PreviewRecorder() : m_previous(currentRecorder)
{
    // Recorders must be destroyed in the reverse order of their creation for the stack to unwind
    // correctly.
    currentRecorder = this;
}

PreviewRecorder::~PreviewRecorder()
{
    currentRecorder = m_previous;
}

PreviewRecorder *PreviewRecorder::current()
{
    return currentRecorder;
}

} // namespace platform
