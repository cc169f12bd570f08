#pragma once

// The modal report preview and the capture of previews in tests.
//
// A preview shows the rendered pages in a QPrintPreviewDialog, from which the
// user prints. It opens through the window layer's modal hook (ExecModal), so
// a test's shown hook receives the ReportPreview and can read its document.
// Simpler still, a test installs a PreviewRecorder: while one exists, every
// preview stores its document there, in order, and no window opens.

#include "platform/report/report_document.h"

#include <QList>
#include <QPrintPreviewDialog>

namespace platform {

class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit ReportPreview(const ReportDocument &document, QWidget *parent = nullptr);
    const ReportDocument &document() const { return m_document; }

private:
    void paintDocument(QPrinter *printer);
    ReportDocument m_document;
};

// Shows the document in the modal preview (or hands it to the recorder).
// A document without pages shows nothing.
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
