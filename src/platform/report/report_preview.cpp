#include "platform/report/report_preview.h"

#include "platform/text/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"

#include <QApplication>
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
    resize(900, 1000);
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
