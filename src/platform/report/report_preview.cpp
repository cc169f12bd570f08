#include "platform/report/report_preview.h"

#include "platform/text/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QScreen>
#include <QPrinter>

namespace platform {

namespace {
PreviewRecorder *currentRecorder = nullptr;
}

ReportPreview::ReportPreview(const ReportDocument &document, QWidget *parent)
    : QPrintPreviewDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document.title);
    // A tall window for an A4 page, but never taller or wider than the
    // screen's free area (the buttons would fall off a small screen).
    QSize size(900, 1000);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 40));
    resize(size);
    SetupReportDevice(m_document, printer());
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintDocument);
}

void ReportPreview::paintDocument(QPrinter *target)
{
    // Painting runs inside the dialog's event handling: a failure is shown
    // here rather than thrown across the event loop.
    try {
        PaintReport(m_document, target);
    } catch (const Error &error) {
        MessageDlg(error.message(), mtError, mbOK);
    }
}

void PreviewReport(const ReportDocument &document, QWidget *parent)
{
    if (PreviewRecorder *recorder = PreviewRecorder::current()) {
        recorder->record(document);
        return;
    }
    if (document.pages.isEmpty())
        return;
    ReportPreview preview(document, parent ? parent : QApplication::activeWindow());
    ExecModal(&preview);
}

PreviewRecorder::PreviewRecorder() : m_previous(currentRecorder)
{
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
