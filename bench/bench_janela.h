#pragma once

// What the entry benchmarks share: the main window's MDI area, and the
// purchase entry window opened on a bench database as the process
// connection, with a responder for its message boxes.

#include "bench_util.h"

#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"

#include <QMdiArea>
#include <QtTest>

namespace bench {

// The MDI area the windows open in, shown and active.
struct AreaMdi {
    QMdiArea mdi;
    AreaMdi()
    {
        mdi.resize(1200, 900);
        mdi.show();
        QApplication::setActiveWindow(&mdi);
        if (!QTest::qWaitForWindowActive(&mdi))
            std::fprintf(stderr, "the main window did not become active\n");
        platform::SetMdiArea(&mdi);
    }
    ~AreaMdi() { platform::SetMdiArea(nullptr); }
};

// TfPropostaSimples on the database at `path` (connection "Conexao"), its
// boxes answered by `responder`; closed without saving at the end.
class JanelaEntrada {
public:
    JanelaEntrada(const QString &path, platform::DialogResponder *responder)
    {
        DefineConexao(openBenchConnection(path, QStringLiteral("Conexao")));
        m_anterior = platform::SetDialogResponder(responder);
        janela = AbrePropostaSimples();
    }
    ~JanelaEntrada()
    {
        janela->CDS.Close(); // nothing to save when the window closes
        janela->close();
        QCoreApplication::processEvents();
        delete janela;
        platform::SetDialogResponder(m_anterior);
        closeBenchConnection(QStringLiteral("Conexao"));
    }
    JanelaEntrada(const JanelaEntrada &) = delete;
    JanelaEntrada &operator=(const JanelaEntrada &) = delete;
    TfPropostaSimples *janela = nullptr;

private:
    platform::DialogResponder *m_anterior = nullptr;
};

} // namespace bench
