/*
 * Message boxes and input prompts. MessageDlg, ShowMessage, InputBox and InputQuery each fill a
 * DialogRequest and hand it to the current responder. By default that is a WindowResponder, which
 * builds a QMessageBox or a QDialog with a line edit, runs it through ExecModal and maps the
 * clicked button back to a result. In unattended mode no responder is called: the text goes to the
 * unattended sink, or to stderr, and the answer Esc would give, or no answer, comes back at once.
 * SetDialogResponder and SetUnattendedSink each return the previous value so that a caller can put
 * it back.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/key_handoff.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace platform {

namespace {

// Pairs a button flag with the modal result returned when that button is clicked.
struct ButtonInfo {
    TMsgDlgBtn button;
    int result;
};

// The buttons in the order they stand in the box, left to right.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel},
    {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll},
};

// Boxes have a close button in their title bar, nothing to minimise or
// maximise.
constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Opening over the active modal widget keeps a box started from another box above it. Otherwise
// the active window is used, or null when no window is active.
QWidget *DialogParent()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    // A box closed a moment ago may still count as the active window until
    // the windowing system activates the window below it.
    QWidget *w = QApplication::activeWindow();
    // A hidden window is passed over for its parent's top-level window, and so on up the chain,
    // ending in null when no visible one is found.
    while (w && !w->isVisible())
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w;
}

// Shows the real windows, modally, through the modal hook.
class WindowResponder : public DialogResponder {
public:
    int message(const DialogRequest &request) override
    {
        // On the heap: once closed, the box is handed over to the key
        // hand-off, which keeps it until the keys typed meanwhile are passed on.
        QWidget *owner = DialogParent();
        QMessageBox &box = *new QMessageBox(owner);
        BoxOpening(&box, owner);
        box.setWindowFlags(kDialogFlags);
        box.setWindowTitle(request.caption);
        box.setText(request.text);
        switch (request.type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
        }
        // An empty button set means OK alone. The flags are combined as int because TMsgDlgBtn
        // values are OR-ed together.
        TMsgDlgButtons buttons = request.buttons ? request.buttons : int(mbOK);

        // Enter presses OK, else Yes, else Retry; Esc presses Cancel, else No, else OK.
        const TMsgDlgBtn defaultButton = (buttons & mbOK) ? mbOK : (buttons & mbYes) ? mbYes : mbRetry;
        // For example, with Yes|No, Enter presses Yes and Esc presses No, since neither OK nor
        // Cancel is present.
        const TMsgDlgBtn cancelButton = (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
        QHash<QAbstractButton *, int> results;
        // Walking the table rather than the flags fixes the order of the buttons in the box,
        // whatever order the caller OR-ed them in.
        for (const ButtonInfo &info : kButtons) {
            if (!(buttons & info.button))
                continue;
            // One role for all keeps the buttons in their own order.
            QPushButton *b = box.addButton(ButtonCaption(info.button), QMessageBox::ActionRole);
            b->setObjectName(ButtonCaption(info.button));
            results.insert(b, info.result);
            if (info.button == defaultButton)
                box.setDefaultButton(b);
            if (info.button == cancelButton)
                box.setEscapeButton(b);
        }
        ExecModal(&box);
        // A close that clicked none of the added buttons (a null or unknown clickedButton) counts
        // as mrCancel.
        const int result = results.value(box.clickedButton(), mrCancel);
        // The result is read before BoxClosed, which hands the box over to the key hand-off.
        BoxClosed(&box);
        return result;
    }

    std::optional<QString> input(const DialogRequest &request) override
    {
        QWidget *owner = DialogParent();
        // Created on the heap for the same reason as the message box: BoxClosed takes it over.
        QDialog &dialog = *new QDialog(owner, kDialogFlags);
        BoxOpening(&dialog, owner);
        dialog.setWindowTitle(request.caption);
        auto *layout = new QVBoxLayout(&dialog);
        auto *label = new QLabel(request.prompt, &dialog);
        auto *edit = new QLineEdit(request.defaultValue, &dialog);
        edit->setObjectName(QStringLiteral("Edit"));
        label->setBuddy(edit);
        auto *box = new QDialogButtonBox(&dialog);
        QPushButton *ok = box->addButton(ButtonCaption(mbOK), QDialogButtonBox::AcceptRole);
        QPushButton *cancel = box->addButton(ButtonCaption(mbCancel), QDialogButtonBox::RejectRole);
        ok->setObjectName(ButtonCaption(mbOK));
        cancel->setObjectName(ButtonCaption(mbCancel));
        ok->setDefault(true);
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(box);
        // Wide enough for a typed value of some length and for the whole
        // caption in the title bar (with room for the frame's buttons).
        const QFontMetrics metrics = dialog.fontMetrics();
        // For example, with an average character width of 7 px the minimum width is the larger of
        // 315 px and the caption's width plus 84 px.
        dialog.setMinimumWidth(qMax(45 * metrics.averageCharWidth(),
                                    metrics.horizontalAdvance(request.caption) + 12 * metrics.averageCharWidth()));
        // With the default value selected, the first key typed replaces it.
        edit->selectAll();
        edit->setFocus();
        const bool accepted = ExecModal(&dialog) == QDialog::Accepted;
        // The text is read before BoxClosed hands the dialog over.
        const QString text = edit->text();
        BoxClosed(&dialog);
        if (accepted)
            return text;
        return std::nullopt;
    }
};

// Made on first use and kept until the program ends.
WindowResponder &windowResponder()
{
    static WindowResponder responder;
    return responder;
}

// Null means that windows are shown through windowResponder().
DialogResponder *g_responder = nullptr;
bool g_unattended = false;

UnattendedSink &unattendedSink()
{
    static UnattendedSink sink;
    return sink;
}

// The answer of Esc.
int EscapeAnswer(TMsgDlgButtons buttons)
{
    // Follows the same order as the escape button in message(): Cancel, else No, else OK. A set
    // with none of them, such as Abort|Retry, gives mrCancel.
    if (!buttons)
        buttons = mbOK;
    return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : (buttons & mbOK) ? mrOk : mrCancel;
}

} // namespace

void SetUnattended(bool on)
{
    g_unattended = on;
}

bool Unattended()
{
    return g_unattended;
}

void ReportUnattended(const QString &text)
{
    // When the sink tests false, meaning none is set, the text is written to stderr instead.
    if (const UnattendedSink &sink = unattendedSink()) {
        sink(text);
        return;
    }
    // Lines after the first are indented under the name. For example, "a\nb" becomes "App: a\n
    // b\n", in the local 8-bit encoding.
    const QByteArray line = (QCoreApplication::applicationName() + QStringLiteral(": ")
                             + QString(text).replace(u'\n', QStringLiteral("\n  ")) + u'\n')
                                .toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

UnattendedSink SetUnattendedSink(UnattendedSink sink)
{
    // The current sink is moved out before the new one goes in, so the caller gets it back to
    // restore later.
    UnattendedSink previous = std::move(unattendedSink());
    unattendedSink() = std::move(sink);
    return previous;
}

DialogResponder *SetDialogResponder(DialogResponder *responder)
{
    DialogResponder *previous = g_responder;
    // Passing null returns to the real windows.
    g_responder = responder;
    return previous;
}

DialogResponder *CurrentDialogResponder()
{
    return g_responder ? g_responder : &windowResponder();
}

QString ApplicationTitle()
{
    // The display name is preferred, and the plain application name is used when it is empty.
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return title;
}

QString DialogCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Aviso");
    case mtError: return QStringLiteral("Erro");
    case mtInformation: return QStringLiteral("Informação");
    case mtConfirmation: return QStringLiteral("Confirmação");
    case mtCustom: break;
    }
    // mtCustom, and any value outside the listed types, takes the application's title.
    return ApplicationTitle();
}

QString ButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return QStringLiteral("Sim");
    case mbNo: return QStringLiteral("Não");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancelar");
    case mbAbort: return QStringLiteral("Abortar");
    case mbRetry: return QStringLiteral("Repetir");
    case mbIgnore: return QStringLiteral("Ignorar");
    case mbAll: return QStringLiteral("Todos");
    }
    // Reached only for a value that is not a single known button, which gets an empty caption.
    return QString();
}

} // namespace platform

using platform::CurrentDialogResponder;
using platform::DialogKind;
using platform::DialogRequest;

int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    DialogRequest request;
    request.kind = DialogKind::MessageDlg;
    request.type = type;
    request.caption = platform::DialogCaption(type);
    request.text = msg;
    request.buttons = buttons;
    // The message is reported and answered as Esc would answer it. For example, mbYes|mbNo returns
    // mrNo without any window.
    if (platform::Unattended()) {
        platform::ReportUnattended(msg);
        return platform::EscapeAnswer(buttons);
    }
    return CurrentDialogResponder()->message(request);
}

void ShowMessage(const QString &msg)
{
    DialogRequest request;
    request.kind = DialogKind::ShowMessage;
    request.type = mtCustom;
    request.caption = platform::ApplicationTitle();
    request.text = msg;
    request.buttons = mbOK;
    if (platform::Unattended()) {
        platform::ReportUnattended(msg);
        return;
    }
    // The clicked button does not matter here: there is only OK.
    CurrentDialogResponder()->message(request);
}

namespace {
std::optional<QString> AskInput(DialogKind kind, const QString &caption, const QString &prompt,
                                const QString &value)
{
    DialogRequest request;
    request.kind = kind;
    request.type = mtCustom;
    request.caption = caption;
    request.text = prompt;
    // The prompt is put in both text and prompt, so a responder reading either field sees it.
    request.prompt = prompt;
    request.defaultValue = value;
    request.buttons = mbOK | mbCancel;
    if (platform::Unattended()) {
        platform::ReportUnattended(prompt);
        return std::nullopt;
    }
    return CurrentDialogResponder()->input(request);
}
} // namespace

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    const std::optional<QString> answer = AskInput(DialogKind::InputBox, caption, prompt, defaultValue);
    // Cancel, and unattended mode, give back the default value unchanged. The caller therefore
    // cannot tell a cancel from an unchanged acceptance; InputQuery is the call that can.
    return answer ? *answer : defaultValue;
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    const std::optional<QString> answer = AskInput(DialogKind::InputQuery, caption, prompt, value);
    // On cancel, value keeps what the caller passed in.
    if (!answer)
        return false;
    value = *answer;
    return true;
}
