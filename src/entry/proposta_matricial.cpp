#include "entry/proposta_matricial.h"

#include "core/configura_impressora.h"
#include "core/parametros.h"
#include "core/utils.h"
#include "platform/text/format.h"
#include "matrixprint/kolvane.h"

namespace {

std::function<std::unique_ptr<ImpressoraMatricial>(QObject *)> &fabricaImpressora()
{
    static std::function<std::unique_ptr<ImpressoraMatricial>(QObject *)> fabrica;
    return fabrica;
}

// The matrix report object itself, created for one print and freed after it.
class ImpressoraKolvane : public ImpressoraMatricial {
public:
    explicit ImpressoraKolvane(QObject *owner) : m_kv(new TKolvane(owner)) {}
    ~ImpressoraKolvane() override { delete m_kv; }
    ImpressoraKolvane(const ImpressoraKolvane &) = delete;
    ImpressoraKolvane &operator=(const ImpressoraKolvane &) = delete;

    TKolvane *kv() const { return m_kv; }
    bool Abrir() override { return m_kv->Abrir(); }
    bool ImpF(int linha, int coluna, const QString &texto, int atributo) override
    {
        return m_kv->ImpF(linha, coluna, texto, atributo);
    }
    bool ImpD(int linha, int colunaFinal, const QString &texto, int atributo) override
    {
        return m_kv->ImpD(linha, colunaFinal, texto, atributo);
    }
    void Linha(int linha, int colunaIni, int colunaFim) override { m_kv->Linha(linha, colunaIni, colunaFim, 0, false); }
    int NovaPagina() override { return m_kv->NovaPagina(); }
    bool Fechar() override { return m_kv->Fechar(); }
    int TamanhoQteLinhas() const override { return m_kv->TamanhoQteLinhas; }

private:
    TKolvane *m_kv;
};

// Lines of the page header; the line a continuation page's first row is
// printed on.
constexpr int AlturaCabecalho = 6;
constexpr int PrimeiraLinhaContinuacao = 2 + AlturaCabecalho + 1;
// The totals between their two rules; with the signatures, four lines below
// the second rule and the names under them.
constexpr int AlturaTotais = 3;
constexpr int AlturaTotaisEAssinaturas = AlturaTotais + 5;

bool Ligado(const Parametro &parametro)
{
    return LeParametro(parametro) == QLatin1String("S");
}

QString Valor(double value)
{
    return FormataValor(10, value);
}

// A label's amount as shown, read back (so rounded to cents).
double ValorRotulo(const QString &texto)
{
    return StrToFloat(LimpaValor(texto));
}

class Impressao {
public:
    Impressao(ImpressoraMatricial &kv, const PropostaMatricial &proposta, FormaMatricial forma, const QDateTime &agora)
        : kv(kv), p(proposta), cobranca(forma == FormaMatricial::Cobranca), agora(agora)
    {
    }

    DespesasMatricial executa();

private:
    void cabecalho();
    // A line is on the page while it is below the page length: the rows
    // leave the last line free, and so does every block.
    bool cabe(int linha) const { return linha < kv.TamanhoQteLinhas(); }
    // Continues on a new page below its header, one line down.
    void novaPagina();
    // Moves to a new page when a block of `altura` lines from L would cross
    // the page end and a new page can hold it whole.
    void mantemJunto(int altura);
    // Where the second copy begins: below a cut line halfway down the page
    // when the first copy left room, else where the first one ended, or on
    // a new page when its header and first line do not fit there.
    void iniciaSegundaVia();
    void linhaProposta(const TituloMatricial &t, double parcela, double liq);
    void linhaCobranca(const TituloMatricial &t, double parcela, double liq);
    void totais();
    bool largo() const { return LeParametro(parametros::cbImpostos) == QLatin1String("S"); }

    ImpressoraMatricial &kv;
    const PropostaMatricial &p;
    const bool cobranca;
    const QDateTime agora;

    int L = 2;
    int P = 1;
    double ValorTotal = 0;
    int nCh = 0, nDp = 0;
    DespesasMatricial despesas;
    double DespChTitulo = 0, DespDpTitulo = 0;
    double SomaValor = 0, SomaLiq = 0, SomaVlrLiq = 0, SomaParcela = 0, SomaTrf = 0, SomaCh = 0;
};

DespesasMatricial Impressao::executa()
{
    const int copias = Ligado(parametros::cb2viaProposta) && p.Titulos.size() < 23 ? 2 : 1;
    for (const TituloMatricial &t : p.Titulos) {
        ValorTotal += t.Valor;
        if (t.Tipo == QLatin1String("C")) {
            ++nCh;
            despesas.SomaDespCh += t.DespCh;
        } else {
            ++nDp;
            despesas.SomaDespDp += t.DespDp;
        }
    }
    // Used only for rows of their own kind, so the divisor is at least 1.
    DespChTitulo = nCh > 0 ? despesas.SomaDespCh / nCh : 0;
    DespDpTitulo = nDp > 0 ? despesas.SomaDespDp / nDp : 0;

    kv.Abrir();
    for (int copia = 1; copia <= copias; ++copia) {
        if (copia == 2)
            iniciaSegundaVia();
        SomaValor = SomaLiq = SomaVlrLiq = SomaParcela = SomaTrf = SomaCh = 0;
        P = 1;
        cabecalho();
        // The operation's deductions, shared among the titles by value; the
        // service fee is not among them.
        const double D = ValorRotulo(p.AdValorem) + ValorRotulo(p.Iss) + ValorRotulo(p.Iof)
                         + ValorRotulo(p.IofAdicional) + p.Operacao;
        for (const TituloMatricial &t : p.Titulos) {
            if (!cabe(L))
                novaPagina();
            const bool cheque = t.Tipo == QLatin1String("C");
            const bool embutidas = Ligado(parametros::Despesas_Embutidas);
            double parcela = t.Valor * 100 / ValorTotal / 100 * D;
            if (!(parcela > 0))
                parcela = D;
            if (!embutidas && cheque)
                parcela += DespChTitulo;
            double liq = t.Liquido;
            if (embutidas && despesas.SomaDespCh != 0 && cheque)
                liq = t.Liquido - DespChTitulo;
            if (cobranca)
                linhaCobranca(t, parcela, liq);
            else
                linhaProposta(t, parcela, liq);
            ++L;
        }
        // The totals between their rules, and the signatures below them,
        // stay together on one page.
        const bool assinaturas = Ligado(parametros::Mostrar_Ass_Proposta);
        mantemJunto(assinaturas ? AlturaTotaisEAssinaturas : AlturaTotais);
        kv.Linha(L, 2, 79);
        ++L;
        totais();
        ++L;
        kv.Linha(L, 2, 79);
        if (assinaturas) {
            L += 4;
            kv.Linha(L, 2, 30);
            kv.Linha(L, 45, 79);
            ++L;
            kv.ImpF(L, 3, p.NomeCedente, 65);
            kv.ImpF(L, 45, Nomeempresa(), 64);
        }
        L += 4;
    }
    kv.Fechar();
    return despesas;
}

void Impressao::novaPagina()
{
    kv.NovaPagina();
    L = 2;
    ++P;
    cabecalho();
    ++L;
}

void Impressao::mantemJunto(int altura)
{
    if (!cabe(L + altura - 1) && cabe(PrimeiraLinhaContinuacao + altura - 1))
        novaPagina();
}

void Impressao::iniciaSegundaVia()
{
    // The header with what follows it: the first row, or the totals (and
    // signatures) of an empty list.
    const int totais = Ligado(parametros::Mostrar_Ass_Proposta) ? AlturaTotaisEAssinaturas : AlturaTotais;
    const int altura = AlturaCabecalho + (p.Titulos.isEmpty() ? totais : 1);
    // On the 66-line form the cut line is line 31 (statement: 34); other
    // page lengths keep it at the same height of the page.
    const int corte = (cobranca ? 34 : 31) * kv.TamanhoQteLinhas() / 66;
    if (L < corte - 1 && cabe(corte + 2 + altura - 1)) {
        L = corte;
        kv.ImpF(L, 3, Replica(QStringLiteral("-"), 77), 0);
        L += 2;
    } else if (!cabe(L + altura - 1)) {
        // Each copy numbers its own pages.
        kv.NovaPagina();
        L = 2;
    }
}

void Impressao::cabecalho()
{
    if (LeParametro(parametros::Nome_rel_cc) == QLatin1String("N"))
        kv.ImpF(L, 3, Nomeempresa(), 1);
    kv.ImpD(L, 77,
            agora.toString(QStringLiteral("dd/MM/yyyy  -  hh:mm:ss")) + QStringLiteral(" - Pag: ")
                + QStringLiteral("%1").arg(P, 3, 10, QLatin1Char('0')),
            64);
    kv.ImpF(L + 1, 3, QStringLiteral("Sistema de Cobrança"), 17);
    kv.ImpF(L + 2, 3,
            (cobranca ? QStringLiteral("Proposta de Cobrança de Títulos     ->   Cedente: ")
                      : QStringLiteral("Proposta de Títulos     ->   Cedente: "))
                + p.NomeCedente,
            64);
    kv.Linha(L + 3, 2, 79);
    const int t = L + 4;
    const bool wide = largo();
    const bool fator = Ligado(parametros::Aplicar_Fator_Proposta);
    kv.ImpF(t, 3, QStringLiteral("Dt. Entrada"), 129);
    kv.ImpF(t, 9, QStringLiteral("Vencimento"), 129);
    kv.ImpF(t, 15, QStringLiteral("TP"), 129);
    kv.ImpD(t, 23, QStringLiteral("Vlr.Titulo"), 129);
    if (cobranca) {
        kv.ImpD(t, 28, QStringLiteral("Tacob"), 129);
        if (wide)
            kv.ImpD(t, 36, QStringLiteral("Rec.Serv"), 129);
        kv.ImpD(t, wide ? 42 : 36, QStringLiteral("Desp.Banc"), 129);
        kv.ImpD(t, wide ? 50 : 42, QStringLiteral("Vlr.Liq"), 129);
        kv.ImpF(t, wide ? 52 : 50, QStringLiteral("Sacado"), 129);
        kv.ImpD(t, 68, QStringLiteral("Cpf/Cnpj"), 129);
    } else {
        if (fator)
            kv.ImpD(t, 28, QStringLiteral("Fator"), 129);
        kv.ImpD(t, 36, QStringLiteral("Vlr.Comp"), 129);
        if (wide)
            kv.ImpD(t, 44, QStringLiteral("Desp/Imp"), 129);
        if (despesas.SomaDespDp != 0)
            kv.ImpD(t, wide ? 50 : 44, QStringLiteral("Trf.Serv"), 129);
        kv.ImpD(t, wide ? 58 : 50, QStringLiteral("Vlr.Liq"), 129);
        kv.ImpF(t, wide ? 60 : 58, QStringLiteral("Sacado"), 129);
        kv.ImpD(t, 79, QStringLiteral("Cpf/Cnpj"), 129);
    }
    kv.Linha(L + 5, 2, 79);
    L += AlturaCabecalho;
}

void Impressao::linhaProposta(const TituloMatricial &t, double parcela, double liq)
{
    const bool wide = largo();
    const bool cheque = t.Tipo == QLatin1String("C");
    const double trf = cheque ? 0 : DespDpTitulo;
    const double vlrLiq = liq - parcela - trf;
    kv.ImpF(L, 3, DateToStr(t.Entrada), 129);
    if (t.Vencimento.isValid())
        kv.ImpF(L, 9, DateToStr(t.Vencimento), 129);
    kv.ImpF(L, 15, t.Tipo, 129);
    kv.ImpD(L, 23, Valor(t.Valor), 129);
    if (Ligado(parametros::Aplicar_Fator_Proposta))
        kv.ImpD(L, 28, Valor(t.Fator), 129);
    kv.ImpD(L, 36, Valor(LeParametro(parametros::cbImpostos) == QLatin1String("N") ? liq - parcela : liq), 129);
    if (wide)
        kv.ImpD(L, 44, Valor(parcela), 129);
    if (despesas.SomaDespDp != 0 && !cheque)
        kv.ImpD(L, wide ? 50 : 44, Valor(DespDpTitulo), 129);
    kv.ImpD(L, wide ? 58 : 50, Valor(vlrLiq), 129);
    kv.ImpF(L, wide ? 60 : 58, t.Nome.left(24), 129);
    kv.ImpD(L, 79, t.CpfCnpj, 129);

    SomaValor += t.Valor;
    SomaLiq += liq;
    SomaVlrLiq += vlrLiq;
    SomaParcela += parcela;
    if (despesas.SomaDespDp != 0 && !cheque)
        SomaTrf += DespDpTitulo;
}

void Impressao::linhaCobranca(const TituloMatricial &t, double parcela, double liq)
{
    const bool wide = largo();
    const bool cheque = t.Tipo == QLatin1String("C");
    const bool duplicata = t.Tipo == QLatin1String("D");
    kv.ImpF(L, 3, DateToStr(t.Entrada), 129);
    if (t.Vencimento.isValid())
        kv.ImpF(L, 9, DateToStr(t.Vencimento), 129);
    kv.ImpF(L, 15, t.Tipo, 129);
    kv.ImpD(L, 23, Valor(t.Valor), 129);
    if (Ligado(parametros::Aplicar_Fator_Proposta))
        kv.ImpD(L, 28, Valor(t.Fator), 129);
    if (wide)
        kv.ImpD(L, 36, Valor(parcela), 129);
    // The bank expense of the row: a duplicata's share of the duplicata
    // expenses, a cheque's share of the cheque expenses.
    double despesa = 0;
    bool impressa = false;
    if (duplicata && despesas.SomaDespDp != 0) {
        despesa = DespDpTitulo;
        impressa = true;
    } else if (cheque && despesas.SomaDespCh != 0) {
        despesa = DespChTitulo;
        impressa = true;
    }
    if (impressa)
        kv.ImpD(L, wide ? 42 : 36, Valor(despesa), 129);
    // A cheque's expense is already in its share (or in its net value when
    // the expenses are embedded): it is taken off once, as in the proposal.
    const double vlrLiq = liq - parcela - (impressa && !cheque ? despesa : 0);
    kv.ImpD(L, wide ? 50 : 42, Valor(vlrLiq), 129);
    kv.ImpF(L, wide ? 52 : 50, t.Nome.left(24), 129);
    kv.ImpD(L, 71, t.CpfCnpj, 129);

    SomaValor += t.Valor;
    SomaVlrLiq += vlrLiq;
    SomaParcela += parcela;
    if (impressa && duplicata)
        SomaTrf += despesa;
    if (impressa && cheque)
        SomaCh += despesa;
}

void Impressao::totais()
{
    const bool wide = largo();
    if (Ligado(parametros::cbPrazoMedio))
        kv.ImpF(L, 3, QStringLiteral("Prazo Médio: ") + p.PrazoMedio, 65);
    kv.ImpD(L, 23, Valor(SomaValor), 129);
    if (cobranca) {
        if (wide)
            kv.ImpD(L, 36, Valor(SomaParcela), 129);
        if (despesas.SomaDespDp + despesas.SomaDespCh != 0)
            kv.ImpD(L, wide ? 42 : 36, Valor(SomaTrf + SomaCh), 129);
        kv.ImpD(L, wide ? 50 : 42, Valor(SomaVlrLiq), 129);
    } else {
        kv.ImpD(L, 36, Valor(LeParametro(parametros::cbImpostos) == QLatin1String("N") ? SomaVlrLiq : SomaLiq), 129);
        if (wide)
            kv.ImpD(L, 44, Valor(SomaParcela), 129);
        if (despesas.SomaDespDp != 0)
            kv.ImpD(L, wide ? 50 : 44, Valor(SomaTrf), 129);
        kv.ImpD(L, wide ? 58 : 50, Valor(SomaVlrLiq), 129);
    }
    kv.ImpD(L, 79, QStringLiteral("Qtde Títulos: ") + IntToStr(p.Titulos.size()), 65);
}

} // namespace

std::unique_ptr<ImpressoraMatricial> CriaImpressoraMatricial(QObject *owner)
{
    if (fabricaImpressora())
        return fabricaImpressora()(owner);
    auto impressora = std::make_unique<ImpressoraKolvane>(owner);
    ConfiguraImpressora(impressora->kv());
    return impressora;
}

void DefineImpressoraMatricial(std::function<std::unique_ptr<ImpressoraMatricial>(QObject *owner)> fabrica)
{
    fabricaImpressora() = std::move(fabrica);
}

DespesasMatricial ImprimeMatricial(ImpressoraMatricial &kv, const PropostaMatricial &proposta, FormaMatricial forma,
                                   const QDateTime &agora)
{
    return Impressao(kv, proposta, forma, agora).executa();
}
