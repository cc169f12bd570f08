#pragma once

// Message boxes, confirmations and input boxes. Every box of the system goes
// through these routines; tests answer them through the scripted responder
// declared below (platform::DialogResponder).

#include <QString>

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
