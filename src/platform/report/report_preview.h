#pragma once

// The modal report preview and the capture of previews in tests.
//
// A preview shows a report's pages one at a time, from which the user
// prints. It lays the pages out as they are asked for: the first page shows
// at once, the count of pages follows while the rest are laid out between
// the user's actions, and only the pages near the one shown are kept (others
// are laid out again when asked for). It opens through the window layer's
// modal hook (ExecModal), so a test's shown hook receives the ReportPreview
// and can read its pages. Simpler still, a test installs a PreviewRecorder:
// while one exists, every preview stores its whole document there, in order,
// and no window opens.

#include "platform/report/report_document.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPrinter>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace platform {

class Report;
class ReportPager;

// The pages of a report for a preview: laid out as they are asked for and
// kept near the page last asked for, or all given at once.
class ReportPages {
public:
    // Pages laid out from the report as asked for. The report must outlive
    // this object; every layout run prints the same time stamp.
    explicit ReportPages(Report &report);
    // Pages already laid out.
    explicit ReportPages(const ReportDocument &document);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    QString title() const { return m_title; }
    QSizeF pageSize() const { return m_pageSize; }

    // Page `index` (from 0), laid out as far as needed; nullptr past the
    // last page. The pointer holds until the next call.
    const ReportPage *page(int index);
    // Pages laid out so far (the furthest one reached).
    int knownPageCount() const { return m_known; }
    // Whether the last page has been reached.
    bool isComplete() const { return m_complete; }
    // Every page counted (lays out to the end).
    int pageCount();
    // Lays out up to `pages` more pages past the furthest one reached;
    // returns whether pages remain.
    bool layOutMore(int pages);
    // Every page, in order (lays out to the end and holds them all).
    ReportDocument document();

    // How often the layout started from the first page.
    int layoutRuns() const { return m_runs; }
    // Pages kept in memory at most.
    static constexpr int MaxKeptPages = 100;

private:
    void restart();
    bool layOutNext();
    void keepNear(int index);

    Report *m_report = nullptr;
    std::unique_ptr<ReportPager> m_pager;
    QDateTime m_stamp;
    QString m_title;
    QSizeF m_pageSize{210, 297};
    std::map<int, ReportPage> m_kept;
    int m_next = 0;  // index of the page the pager gives next
    int m_known = 0; // pages known to exist
    bool m_complete = false;
    int m_focus = 0; // the page last asked for
    int m_runs = 0;
};

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Lays the report out as the pages are shown.
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);
    // Shows pages already laid out.
    explicit ReportPreview(const ReportDocument &document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // The printer the print button prints on (A4 from the paper's corner).
    QPrinter *printer() { return &m_printer; }
    ReportPages &pages() { return *m_pages; }
    // Every page (lays out the whole report).
    ReportDocument document() { return m_pages->document(); }

    // The page shown, from 1.
    int currentPage() const { return m_current + 1; }
    void setCurrentPage(int number);
    // Prints on the printer the pages its print range asks for (every
    // page, the pages of a range, or the page shown), each copy painted
    // when the printer makes no copies itself (a PDF file), collated or not
    // as it asks.
    void paint(QPrinter *printer);
    // The print button: the print dialog (printer, pages, copies), then the
    // pages chosen on the printer.
    void print();
    // The zoom of the tool bar's buttons (also Ctrl++ and Ctrl+-).
    void zoomIn();
    void zoomOut();
    // The zoom factor of the page shown, of its real size.
    qreal zoomFactor() const { return m_factor; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void showPage();
    void updateCount();
    void countMore();
    void setZoom(int mode, qreal factor);
    // The pages to paint, from 0, in order, copies included.
    std::vector<int> pagesToPrint(const QPrinter *printer);

    std::unique_ptr<ReportPages> m_pages;
    QPrinter m_printer;
    QToolBar *m_toolBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QLabel *m_pageCount = nullptr;
    int m_current = 0;
    int m_zoomMode = 0;    // 0 fit width, 1 whole page, 2 fixed factor
    qreal m_factor = 1.0;  // of the page's real size, for the fixed factor
    bool m_counting = false;
};

// Shows the report in the modal preview (or hands its whole document to the
// recorder). A report without pages shows nothing.
void PreviewReport(Report &report, QWidget *parent = nullptr);
// The same for a document already laid out.
void PreviewReport(const ReportDocument &document, QWidget *parent = nullptr);

// Records previews instead of showing them, for as long as it lives. When
// recorders nest, the newest records and the previous one resumes after it.
class PreviewRecorder {
public:
    PreviewRecorder();
    ~PreviewRecorder();
    PreviewRecorder(const PreviewRecorder &) = delete;
    PreviewRecorder &operator=(const PreviewRecorder &) = delete;

    static PreviewRecorder *current();

    const QList<ReportDocument> &documents() const { return m_documents; }
    int count() const { return int(m_documents.size()); }
    const ReportDocument &at(int index) const { return m_documents.at(index); }
    const ReportDocument &last() const { return m_documents.last(); }
    ReportDocument takeFirst() { return m_documents.takeFirst(); }
    void clear() { m_documents.clear(); }
    void record(const ReportDocument &document) { m_documents.append(document); }

private:
    PreviewRecorder *m_previous;
    QList<ReportDocument> m_documents;
};

} // namespace platform
