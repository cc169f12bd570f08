#pragma once

// The register records that stored titles refer to, and the guard that keeps
// a title from ever losing one of them when several desks work at once.
//
// A title (MOVIMENTO_GERAL) refers to its assignor (CODIGO_CEDENTE), its
// debtor (SACADOS) and its clearing place (PRACAS) by their codes, and to its
// bank by the bank's number (COD_BANCO). Nothing stored refers to a holiday:
// a title keeps the days counted with the holidays, not the holidays.
//
// Such a record is deleted only while no title refers to it. Both sides hold
// the record's row inside their transaction:
// - a save that writes titles holds every record they refer to before it
//   writes them (ReferenciasDaGravacao);
// - a deletion holds the record, then counts its titles (VerificaExclusao).
// Whichever comes second waits for the first to end: a save that waited for
// a deletion finds the record gone and saves nothing; a deletion that waited
// for a save is tried again and counts that save's titles. A database that
// already holds titles whose record is gone keeps working: nothing here is a
// key of the database.

#include "core/utils.h"
#include "platform/data/dberror.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

enum class CadastroReferido { Cedente, Sacado, Praca, Banco };

// The register a table keeps, when stored titles refer to its records
// ("CEDENTES", "SACADOS", "PRACAS", "BANCOS").
std::optional<CadastroReferido> CadastroDaTabela(const QString &tabela);

// How many stored titles refer to the record, given by its columns as a
// register window holds them (CODIGO; a bank also COD_BANCO). A bank's
// number counts only while no other bank keeps the same number. Runs on
// Conexao(), inside its transaction when one is open.
int TitulosQueReferem(CadastroReferido cadastro, const QVariantMap &registro);

// "O cedente ACME (código 7) não pode ser excluído: 2 títulos se referem a
// ele." and that nothing was deleted.
QString MensagemRegistroEmUso(CadastroReferido cadastro, const QVariantMap &registro, int titulos);

// "O cedente ACME (código 7) está preso por outra estação ou outro
// programa, que não o liberou em 30 segundos (...)": a record another desk
// or program held for longer than a write waits (EsperaPorRegistro).
// `registro` names it, with its capital; `feminino` for "presa".
QString MensagemRegistroPreso(const QString &registro, bool feminino);

// Inside the transaction that deletes the record: holds it (a bank: every
// bank with its number) until that transaction ends, then raises a
// platform::DbError of kind Referenced with MensagemRegistroEmUso when
// stored titles refer to it. Another desk or program holding the record
// longer than a write waits makes it raise a DbError of kind LockTimeout
// naming the record. A desk that holds it at that moment (saving a
// title that refers to it) makes it raise a DbError of kind Conflict, once
// that desk has ended: tried again in a new transaction, the deletion counts
// what that desk stored.
void VerificaExclusao(CadastroReferido cadastro, const QVariantMap &registro);
void VerificaExclusao(CadastroReferido cadastro, const QVariantMap &registro, const QSqlDatabase &banco);

// Another desk held or changed a record a save refers to while the save ran:
// the save is repeated in a new transaction (ExecutaGravacaoNumerada does it
// by itself).
class RegistroOcupado : public GravacaoARepetir {
public:
    explicit RegistroOcupado(const QString &message) : GravacaoARepetir(message, platform::DbFailure::Conflict) {}
};

// Another desk or program held a record a save refers to for longer than a
// write waits (EsperaPorRegistro, core/transacao.h): the save is refused,
// naming the record ("O cedente ACME (código 7) está preso por outra
// estação ou outro programa...").
class RegistroPreso : public platform::DbError {
public:
    explicit RegistroPreso(const QString &message) : platform::DbError(message, platform::DbFailure::LockTimeout) {}
};

// The records the titles of one save refer to, each held once, inside the
// save's transaction, until the transaction ends. Made anew for each
// transaction. A record may be held at any moment before the commit: a
// deletion that comes first makes the save wait for it, one that comes
// second waits for the save.
class ReferenciasDaGravacao {
public:
    ReferenciasDaGravacao(); // on Conexao()
    explicit ReferenciasDaGravacao(const QSqlDatabase &banco);

    // The records a title refers to, to be held by Conclui: its assignor,
    // debtor and clearing place by their codes (null or 0: none) and its
    // bank by its number (empty: none).
    void Anota(const QVariant &cedente, const QVariant &sacado, const QVariant &praca, const QVariant &banco);
    // Holds every record noted and not held yet, many in one statement.
    // Raises RegistroOcupado when another desk held one of them (after
    // waiting for that desk to end) or changed it since this transaction
    // began, RegistroPreso when another desk or program held one longer
    // than a write waits, and platform::Error when an assignor, debtor or
    // clearing place is no longer stored. A number no bank keeps refers to
    // no record. The records are held by the database's procedure
    // SEGURA_REGISTROS, with its own rights, so that a user who may only
    // read the registers holds them too; a database without it (not yet
    // brought up to date) holds them with statements that need the right to
    // change the registers.
    void Conclui();
    // Anota and Conclui.
    void Reserva(const QVariant &cedente, const QVariant &sacado, const QVariant &praca, const QVariant &banco);

    // The save under way (ExecutaGravacaoNumerada) notes here what its
    // titles refer to, and concludes before it commits; null outside one.
    static ReferenciasDaGravacao *DaGravacao();
    // Makes `referencias` the save's own while it lives.
    class DaGravacaoEmCurso {
    public:
        explicit DaGravacaoEmCurso(ReferenciasDaGravacao &referencias);
        ~DaGravacaoEmCurso();
        DaGravacaoEmCurso(const DaGravacaoEmCurso &) = delete;
        DaGravacaoEmCurso &operator=(const DaGravacaoEmCurso &) = delete;

    private:
        ReferenciasDaGravacao *m_anterior;
    };

private:
    void anota(CadastroReferido cadastro, const QVariant &chave);

    // The keys of one register: every one noted, those not held yet, and
    // the statements that hold them, by how many keys each takes (0: the
    // procedure; prepared once).
    struct Pendentes {
        QSet<QString> vistas;
        QVariantList chaves;
        QHash<int, QSqlQuery> segura;
    };
    QSqlDatabase m_banco;
    Pendentes m_pendentes[4];
    std::optional<bool> m_procedimentos; // whether the database has the procedure (asked once)
};
