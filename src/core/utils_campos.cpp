// LimpaCampos and HabilitaCampos: empty or enable every entry control of a
// window. The control classes they know are kept in one table; a class
// registered later wins, so derived controls are registered after their base.

#include "core/utils.h"

#include "controls/calc_edit.h"
#include "controls/combo_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "platform/ui/mask_edit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

#include <vector>

namespace {

struct TipoCampo {
    std::function<bool(const QWidget *)> matches;
    std::function<void(QWidget *)> clear; // null: keeps its value
    bool takesEnabled;
};

std::vector<TipoCampo> &tipos()
{
    static std::vector<TipoCampo> table = [] {
        std::vector<TipoCampo> t;
        auto add = [&t](auto matches, std::function<void(QWidget *)> clear, bool takesEnabled) {
            t.push_back({matches, clear, takesEnabled});
        };
        // Edits and masked edits.
        add([](const QWidget *w) { return qobject_cast<const QLineEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<QLineEdit *>(w)->clear(); }, true);
        add([](const QWidget *w) { return qobject_cast<const TMaskEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<TMaskEdit *>(w)->SetText(QString()); }, true);
        add([](const QWidget *w) { return qobject_cast<const QSpinBox *>(w) != nullptr; },
            [](QWidget *w) { static_cast<QSpinBox *>(w)->setValue(0); }, true);
        add([](const QWidget *w) { return qobject_cast<const QComboBox *>(w) != nullptr; },
            [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(-1); }, true);
        // Memos.
        add([](const QWidget *w) { return qobject_cast<const QPlainTextEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<QPlainTextEdit *>(w)->clear(); }, true);
        add([](const QWidget *w) { return qobject_cast<const QTextEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<QTextEdit *>(w)->clear(); }, true);
        // The edits with a button share TCustomComboEdit (a QLineEdit): only
        // the kinds below are emptied and switched; others, as the calculator
        // edit, keep their value and their enabled state.
        add([](const QWidget *w) { return qobject_cast<const TCustomComboEdit *>(w) != nullptr; }, nullptr, false);
        add([](const QWidget *w) { return qobject_cast<const TComboEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<TComboEdit *>(w)->clear(); }, true);
        add([](const QWidget *w) { return qobject_cast<const TDateEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<TDateEdit *>(w)->SetDate(QDate()); }, true);
        add([](const QWidget *w) { return qobject_cast<const TCurrencyEdit *>(w) != nullptr; },
            [](QWidget *w) { static_cast<TCurrencyEdit *>(w)->SetValue(0); }, true);
        add([](const QWidget *w) { return qobject_cast<const TExCalcEdit *>(w) != nullptr; }, nullptr, false);
        return t;
    }();
    return table;
}

const TipoCampo *tipoDe(const QWidget *w)
{
    const auto &t = tipos();
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        if (it->matches(w))
            return &*it;
    }
    return nullptr;
}

// Controls whose children are their own parts (the line edit inside a spin
// box or combo box, the editors of a grid), never entry controls of the window.
bool composto(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractItemView *>(w);
}

// Visits the entry controls inside `owner` in creation order, depth first.
void percorre(QObject *owner, const std::function<void(QWidget *, const TipoCampo &)> &visit)
{
    const QObjectList children = owner->children();
    for (QObject *child : children) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        if (const TipoCampo *tipo = tipoDe(w)) {
            visit(w, *tipo);
            continue;
        }
        if (!composto(w))
            percorre(w, visit);
    }
}

} // namespace

void RegistraTipoCampo(const std::function<bool(const QWidget *)> &matches,
                       const std::function<void(QWidget *)> &clear, bool takesEnabled)
{
    tipos().push_back({matches, clear, takesEnabled});
}

void LimpaCampos(QObject *owner)
{
    if (!owner)
        return;
    percorre(owner, [](QWidget *w, const TipoCampo &tipo) {
        if (tipo.clear)
            tipo.clear(w);
    });
}

void HabilitaCampos(QObject *owner, bool enabled)
{
    if (!owner)
        return;
    percorre(owner, [enabled](QWidget *w, const TipoCampo &tipo) {
        if (tipo.takesEnabled)
            w->setEnabled(enabled);
    });
}
