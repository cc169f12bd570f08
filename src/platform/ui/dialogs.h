#pragma once

// Message boxes, confirmations and input boxes. Every box of the system goes
// through these routines; tests answer them through the scripted responder
// declared below (platform::DialogResponder).

#include <QString>
#include <functional>
#include <optional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8,
    mbAbort = 0x10, mbRetry = 0x20, mbIgnore = 0x40, mbAll = 0x80
};
using TMsgDlgButtons = int; // or-ed TMsgDlgBtn

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                    mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8 };

// Returns the TModalResult of the button pressed. Button texts are Portuguese.
int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
// A plain box with the application's title and an OK button.
void ShowMessage(const QString &msg);
// Cancel returns the default.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
// true on OK; value is changed only then.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);

namespace platform {

enum class DialogKind { MessageDlg, ShowMessage, InputBox, InputQuery };

// One box as the program asked for it, before anything is shown.
struct DialogRequest {
    DialogKind kind = DialogKind::MessageDlg;
    TMsgDlgType type = mtCustom;   // mtCustom for ShowMessage and the input boxes
    QString caption;               // the title bar text
    QString text;                  // the message; the prompt for the input boxes
    TMsgDlgButtons buttons = 0;    // mbOK for ShowMessage, mbOK | mbCancel for input boxes
    QString prompt;                // input boxes only
    QString defaultValue;          // input boxes only: the text the edit starts with
};

// Answers every box of the program. The default one shows real windows; a
// test installs its own (see ScriptedDialogs) to record and answer them.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    // A message box: the TModalResult of the button pressed.
    virtual int message(const DialogRequest &request) = 0;
    // An input box: the text confirmed with OK, or nothing on Cancel.
    virtual std::optional<QString> input(const DialogRequest &request) = 0;
};

// Installs a responder (nullptr restores the real boxes) and returns the one
// that was installed before.
DialogResponder *SetDialogResponder(DialogResponder *responder);
DialogResponder *CurrentDialogResponder(); // never nullptr

// The program is ending with nobody at the screen (SIGTERM, SIGINT): no box
// waits for an answer. Each box's text is reported instead (standard error)
// and answered as Esc answers it (Cancel, else No, else OK); an input box
// is cancelled.
void SetUnattended(bool on);
bool Unattended();
// A line of what the program did or left undone while ending unattended.
void ReportUnattended(const QString &text);
// Where the report goes (empty: standard error); returns the one before.
using UnattendedSink = std::function<void(const QString &text)>;
UnattendedSink SetUnattendedSink(UnattendedSink sink);

// The framework's texts.
QString DialogCaption(TMsgDlgType type);      // "Erro", "Aviso", ...; the application title for mtCustom
QString ButtonCaption(TMsgDlgBtn button);     // "Sim", "Não", "OK", "Cancelar", ...
QString ApplicationTitle();                   // the caption of ShowMessage boxes

} // namespace platform
