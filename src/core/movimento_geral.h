#pragma once

// One title (MOVIMENTO_GERAL row): read by NOSSO_NUMERO, written back with
// one UPDATE keyed by SEQUENCIAL or by NOSSO_NUMERO. A null QDate is date 0
// (no date). Failures are raised with the database's message unchanged.

#include <QDate>
#include <QString>

#include <optional>

class QSqlQuery;

class TMovimentoGeral {
public:
    int Sequencial = 0;
    int CodigoCedente = 0;
    int Sacados = 0;
    QDate DataEntrada;
    int NossoNumero = 0;
    QString NumTitulo; // 10
    QDate DataVencimento;
    QDate DataPagamento;
    QDate DataDevolucao;
    QDate VencimentoAnterior;
    QDate VencimentoOriginal;
    double CorrecaoPorProrrogacao = 0;
    double CorrecaoJurosMora = 0;
    double FatorProrrogacao = 0;
    double FatorJurosMora = 0;
    QString Devolvido;       // 1
    QString MotivoDevolucao; // 3
    double ValorTitulo = 0;
    double Saldo = 0;
    bool SaldoVazio = false; // SALDO null as read (Saldo then 0)
    QString Status;
    bool Encontrado = false;
    // The balance the title's settlement took (SALDO_BAIXADO), which undoing
    // the settlement brings back; none while the title is open, and for a
    // title settled before the column existed. Loaded from a 21st column
    // when the reader selects it (BuscaNossoNumero does not).
    std::optional<double> SaldoBaixado;
    // Whether the writes set SALDO_BAIXADO too (to SaldoBaixado, or null):
    // only where the database has the column.
    bool GravaSaldoBaixado = false;

    // The title whose NOSSO_NUMERO equals NossoNumero.
    void BuscaNossoNumero();
    // Writes dates, corrections, factors, balance, status and return fields
    // (and SALDO_BAIXADO with GravaSaldoBaixado) to the title whose
    // SEQUENCIAL / NOSSO_NUMERO matches. Every one of
    // them is written each time: an untouched date writes null, an untouched
    // number '0', an untouched text ''. A key that matches no row changes
    // nothing. Returns true.
    bool GravaSequencial();
    bool GravaNossoNumero();
    // The UPDATE statements the two writes run.
    QString SqlGravaSequencial() const;
    QString SqlGravaNossoNumero() const;
    // Loads the query's first row by position, in field order; an empty
    // result loads empty fields and clears Encontrado.
    void CarregaCampos(QSqlQuery &query);

private:
    QString sqlGrava() const;
    bool grava(const QString &sql);
};
