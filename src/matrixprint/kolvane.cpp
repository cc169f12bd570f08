/*
 * Builds a text report as a sorted list of positioned pieces and sends it to a printer port, a
 * print spooler job or a graphics printer, or saves it to files. Every TKolvane shares one report
 * state (E()). Abrir opens the report and fills the printer's escape table; ImpF, ImpD and Linha
 * add items keyed by page, line, column and attribute; NovaPagina advances the page; Fechar shows
 * the preview or calls Imprimir. Imprimir walks the pages from first to last for each copy,
 * turning each item into head moves, escape codes and text. SalvaKVR and CarregaKVR write and read
 * the buffer under a control header, SalvaPRN prints into a file, and SalvaTXT lays the items out
 * as plain lines.
 */
#include "matrixprint/kolvane.h"

#include "matrixprint/kv_codepage.h"
#include "matrixprint/kv_desenho.h"
#include "matrixprint/kv_sistema.h"
#include "matrixprint/kvprevi.h"
#include "matrixprint/kvprogr.h"
#include "matrixprint/kvsetup.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QFile>
#include <QPrinter>
#include "platform/text/error.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// ---- the report state shared by every TKolvane -----------------------------

enum class ModoSaida { Nenhum, Arquivo, Spooler, Grafico };

// There is one report at a time. The state lives here rather than in each TKolvane, so a second
// Abrir on any instance fails until Fechar or Abortar closes the first report.
struct EstadoRelatorio {
    bool aberto = false;
    bool abortado = false;
    bool previewAtivo = false;
    // Kept sorted case-insensitively. Every key starts with 13 digits, so the order is page, line,
    // column, attribute, then type letter and text.
    std::optional<QStringList> buffer; // exists while a report is open
    int paginaAtual = 1;
    int primeira = 1;
    // 9999 is also what TotalPaginas returns for a report with no items, so Imprimir reads it as
    // "no limit".
    int ultima = 9999;
    int copias = 1;
    TabelaEscape escapes;

    // output
    ModoSaida saida = ModoSaida::Nenhum;
    bool falhaSaida = false;  // a write failed: the rest is not sent
    std::unique_ptr<QPrinter> impressora;
    std::unique_ptr<QPainter> pintor;
    // Set once a graphics page has been drawn, so that Imprimir starts a new printer page only
    // before the second and later pages.
    bool paginaGraficaImpressa = false;
};

// A function-local static: it is built on first use and shared by every TKolvane in the process.
EstadoRelatorio &E()
{
    static EstadoRelatorio estado;
    return estado;
}

bool menorItem(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Inserts after any equal item (upper_bound), so pieces with the same key print in the order they
// were added. Precondition: the buffer exists; ImpF and Linha check for an open report first.
void adicionaItem(const QString &item)
{
    auto &buffer = *E().buffer;
    buffer.insert(std::upper_bound(buffer.begin(), buffer.end(), item, menorItem), item);
}

// A piece's line and column go into the buffer as three digits each: one
// outside 1..999 would not sort (or print) where it was meant to, so it is
// refused with the position message.
bool posicaoValida(int linha, int coluna)
{
    if (linha >= 1 && coluna >= 1 && linha <= 999 && coluna <= 999)
        return true;
    ShowMessage(QStringLiteral("KOLVANE: Posição de Impressão inválida, Linha/Coluna devem ser > 0"));
    return false;
}

// An item as the buffer keeps it: page (four digits), line, column and
// attribute (three digits each), the type letter, then its text.
bool itemValido(const QString &item)
{
    if (item.size() < 14)
        return false;
    for (int i = 0; i < 13; ++i) {
        if (item.at(i) < u'0' || item.at(i) > u'9')
            return false;
    }
    const QChar tipo = item.at(13);
    return tipo == u'T' || tipo == u'B' || tipo == u'C';
}

// Zero-padded number as the format "000": a negative number keeps its sign
// before the digits.
QString zeros(int valor, int largura)
{
    // zeros(7, 4) gives "0007" and zeros(-5, 3) gives "-005". A value wider than largura is not
    // cut: zeros(12345, 4) gives "12345".
    const QString digitos = QStringLiteral("%1").arg(std::abs(valor), largura, 10, QChar(u'0'));
    return valor < 0 ? QStringLiteral("-") + digitos : digitos;
}

// Each value becomes one char; values from 128 to 255 keep their 8-bit pattern.
QByteArray bytes(std::initializer_list<int> valores)
{
    QByteArray b;
    for (int v : valores)
        b += char(v);
    return b;
}

// Rounds a / 10000 to the nearest integer, halves to even.
int arredondaDezMil(long long a)
{
    // C++ division truncates toward zero, so a negative remainder is moved into 0..9999 by
    // borrowing one from q. Example: -15000 gives q=-1 and r=-5000, then r=5000 and q=-2; q is
    // even, so -2 stays. 25000 stays 2, and 35000 (q=3, odd) rounds up to 4.
    long long q = a / 10000;
    long long r = a % 10000;
    if (r < 0) {
        r += 10000;
        --q;
    }
    if (r > 5000 || (r == 5000 && (q % 2 != 0)))
        ++q;
    return int(q);
}

// The pitch bit of an attribute, from 8 for 5 cpi up to 128 for 20 cpi. The low bits 1, 2 and 4
// are bold, italic and underline, as ConfiguraModelo builds them. An unknown size falls back to
// the 10 cpi bit.
int bitDoTamanho(TSize tamanho)
{
    switch (tamanho) {
    case S05cpp: return 8;
    case S10cpp: return 16;
    case S12cpp: return 32;
    case S17cpp: return 64;
    case S20cpp: return 128;
    }
    return 16;
}

// Swaps bits 0 and 1 and leaves the rest: 17 (10 cpi + bold) becomes 18, 18 becomes 17, and 19
// stays 19. The buffer stores the swapped form, in which bit 1 is bold and bit 0 is italic, and
// ImprimePaginaTexto decodes it that way.
int trocaBits12(int atributo)
{
    return (atributo & ~3) | ((atributo & 1) << 1) | ((atributo & 2) >> 1);
}

// Keeps the interface responsive inside long loops, so that a cancel in the progress window can be
// noticed.
void processaMensagens()
{
    QCoreApplication::processEvents();
}

} // namespace

// ---------------------------------------------------------------------------

TKolvane::TKolvane(QObject *owner) : QObject(owner) {}

TKolvane::~TKolvane() = default;

// Engine errors go to OnErro when it is set, so a caller can replace the message box.
void TKolvane::erro(const QString &mensagem)
{
    if (OnErro)
        OnErro(this, mensagem);
    else
        ShowMessage(mensagem);
}

// The current printer's port. A port that contains "LPT" is cut to its first four characters, e.g.
// "LPT1:" becomes "LPT1".
QString TKolvane::PortaPadrao()
{
    auto &sistema = matrixprint::Sistema();
    const QString porta = sistema.PortaDe(sistema.ImpressoraAtual());
    if (porta.contains(QLatin1String("LPT")))
        return porta.left(4);
    return porta;
}

// The page settings are taken first and the open check comes after. An accepted Abrir then starts
// a fresh empty buffer and the escape table for the chosen model. It tells OnNewPage of the first
// page and marks that page pending, so that Fechar or a save tells OnBeforeNewPage of it.
bool TKolvane::Abrir()
{
    if (PortaComunicacao.isEmpty())
        PortaComunicacao = PortaPadrao();
    // Output through the spooler does not use the port directly, so the port status test is
    // switched off.
    if (UsaGerenciadorImpr)
        TestarPorta = false;
    auto &e = E();
    e.paginaAtual = NumeroPaginaInicial;
    e.primeira = PaginaInicial;
    e.ultima = PaginaFinal;
    e.copias = NumerodeCopias;
    if (e.aberto) {
        erro(QStringLiteral("Erro #01 - (ABRIR) Relatório já foi aberto..."));
        return false;
    }
    e.aberto = true;
    e.abortado = false;
    e.previewAtivo = false;
    e.buffer = QStringList();
    ConfiguraModelo(Impressora, TamanhoQteLinhas, TamanhoQteLPP);
    if (OnNewPage)
        OnNewPage(this, e.paginaAtual);
    m_paginaPendente = true;
    return true;
}

// Fonte 0 means the default attribute, and the attribute is stored bit-swapped (trocaBits12).
// Example: ImpF(5, 10, "Total", 17) on page 1 adds "0001005010018TTotal". Empty text is accepted
// but adds nothing.
bool TKolvane::ImpF(int Linha, int Coluna, const QString &Texto, int Fonte)
{
    if (!posicaoValida(Linha, Coluna))
        return false;
    auto &e = E();
    if (Fonte == 0)
        Fonte = e.escapes.AtributoPadrao;
    if (!e.aberto || !e.buffer) {
        erro(QStringLiteral("Erro #06 - (IMP/IMPF) Relatório não foi aberto..."));
        return false;
    }
    if (!Texto.isEmpty())
        adicionaItem(zeros(e.paginaAtual, 4) + zeros(Linha, 3) + zeros(Coluna, 3) + zeros(trocaBits12(Fonte), 3)
                     + QLatin1Char('T') + Texto);
    return true;
}

// Right-aligns text to end near ColunaFinal. f is the width of one character in base-pitch
// columns, times 10000. It comes from Fatores by the first pitch bit set in Fonte (8 for 5 cpi
// through 128 for 20 cpi); with no pitch bit, including Fonte 0, it stays 1.0.
bool TKolvane::ImpD(int Linha, int ColunaFinal, const QString &Texto, int Fonte)
{
    const auto &fatores = E().escapes.Fatores;
    long long f = 10000;
    const int bits[5] = {8, 16, 32, 64, 128};
    for (int i = 0; i < 5; ++i) {
        if (Fonte & bits[i]) {
            f = std::llround(fatores[size_t(i)] * 10000.0);
            break;
        }
    }
    const long long n = Texto.size();
    // From two characters on, 0.49 of a character is taken off before rounding. Example: "Total"
    // at factor 1.0 gives w = 50000 - 4900 = 45100, which rounds to 5, so ColunaFinal 20 starts
    // the text at column 15.
    const long long w = n < 2 ? n * f : n * f - 4900;
    int coluna = ColunaFinal - arredondaDezMil(w);
    // Text wider than the space to its left is pinned at column 1 rather than refused by the
    // position check.
    if (coluna < 1)
        coluna = 1;
    return ImpF(Linha, coluna, Texto, Fonte);
}

void TKolvane::Linha(int Linha, int ColunaIni, int ColunaFim, int Tipo, bool Duplo)
{
    // Nothing to draw on without an open report.
    auto &e = E();
    if (!e.aberto || !e.buffer)
        return;
    static const char letras[4][2][3] = {
        {{'-', '-', '-'}, {'=', '=', '='}},
        {{'a', '-', 'b'}, {'A', '=', 'B'}},
        {{'d', '-', 'c'}, {'D', '=', 'C'}},
        {{'<', '-', '>'}, {'[', '=', ']'}},
    };
    // An out-of-range Tipo is dropped silently, with no message.
    if (Tipo < 0 || Tipo > 3)
        return;
    if (!posicaoValida(Linha, ColunaIni))
        return;
    const char *l = letras[Tipo][Duplo ? 1 : 0];
    QString texto(QChar::fromLatin1(l[0]));
    if (ColunaFim - 2 >= ColunaIni)
        texto += QString(ColunaFim - ColunaIni - 1, QChar::fromLatin1(l[1]));
    texto += QChar::fromLatin1(l[2]);
    // GravaBox
    adicionaItem(zeros(e.paginaAtual, 4) + zeros(Linha, 3) + zeros(ColunaIni, 3) + QStringLiteral("000B") + texto);
}

// Returns the new page number, or -1 without an open report. OnBeforeNewPage sees the old page
// number and OnNewPage sees the new one.
int TKolvane::NovaPagina()
{
    auto &e = E();
    if (!e.aberto) {
        erro(QStringLiteral("Erro #04 - (NOVA PAGINA) Relatório não foi aberto..."));
        return -1;
    }
    if (OnBeforeNewPage)
        OnBeforeNewPage(this, e.paginaAtual);
    ++e.paginaAtual;
    if (OnNewPage)
        OnNewPage(this, e.paginaAtual);
    m_paginaPendente = true;
    return e.paginaAtual;
}

// After Abortar this returns true and does nothing else. Otherwise it tells OnBeforeNewPage of the
// last page, then previews or prints. The buffer is dropped here only when printing was not
// aborted; Abortar has already dropped it when it was.
bool TKolvane::Fechar()
{
    auto &e = E();
    if (e.abortado)
        return true;
    if (!e.aberto) {
        erro(QStringLiteral("Erro #02 - (FECHAR) Relatório não foi aberto..."));
        e.aberto = false;
        e.previewAtivo = false;
        return false;
    }
    if (OnBeforeNewPage)
        OnBeforeNewPage(this, e.paginaAtual);
    m_paginaPendente = false;
    if (OpcoesPreview.Preview)
        MostraPreview();
    else
        Imprimir();
    if (!e.abortado)
        e.buffer.reset();
    e.aberto = false;
    e.previewAtivo = false;
    return true;
}

// Marks the report aborted even when none is open, so a later Fechar returns at once. The flag
// stays set until Abrir or Imprimir clears it.
bool TKolvane::Abortar()
{
    auto &e = E();
    bool resultado = true;
    if (e.aberto) {
        e.buffer.reset();
    } else {
        erro(QStringLiteral("Erro #08 - (ABORTAR) Relatório não foi aberto..."));
        resultado = false;
    }
    e.aberto = false;
    e.abortado = true;
    if (OnCancel)
        OnCancel(this);
    return resultado;
}

// Runs the setup dialog on the open report; cancelling the dialog aborts the whole report.
bool TKolvane::Setup()
{
    auto &e = E();
    if (!e.aberto) {
        erro(QStringLiteral("Erro #05 - (SETUP) Relatório não foi aberto..."));
        return false;
    }
    TDFMsetup dialogo(this);
    dialogo.Prepara();
    if (dialogo.Executa())
        return true;
    Abortar();
    return false;
}

// previewAtivo is true only while the modal preview runs. The dialog is destroyed before the flag
// is cleared.
void TKolvane::MostraPreview()
{
    if (OnPreview)
        OnPreview(this);
    auto previa = std::make_unique<TDFMPrevi>(this);
    E().previewAtivo = true;
    previa->ShowModal();
    previa.reset();
    E().previewAtivo = false;
}

// ---- state accessors --------------------------------------------------------

int TKolvane::TotalPaginas()
{
    // The buffer is sorted with the page in its first four digits, so the last item's page is the
    // report's last page. Without a buffer or any item this returns 9999.
    const auto &e = E();
    if (!e.buffer || e.buffer->isEmpty())
        return 9999;
    return e.buffer->last().left(4).toInt();
}

bool TKolvane::RelatorioAberto() { return E().aberto; }
bool TKolvane::RelatorioAbortado() { return E().abortado; }
bool TKolvane::PreviewAtivo() { return E().previewAtivo; }
QStringList TKolvane::Buffer() { return E().buffer ? *E().buffer : QStringList(); }
int TKolvane::PaginaAtual() { return E().paginaAtual; }
int TKolvane::PrimeiraPagina() { return E().primeira; }
int TKolvane::UltimaPagina() { return E().ultima; }
int TKolvane::Copias() { return E().copias; }
const TabelaEscape &TKolvane::Escapes() { return E().escapes; }

// Abrir sets these again from PaginaInicial, PaginaFinal and NumerodeCopias, so a range given here
// lasts only until the next Abrir.
void TKolvane::DefineIntervalo(int primeira, int ultima, int copias)
{
    E().primeira = primeira;
    E().ultima = ultima;
    E().copias = copias;
}

// A linear scan that stops at the first item of a later page, relying on the sorted buffer. Pages
// compare as four-digit strings, so text order matches numeric order.
QStringList TKolvane::ItensDaPagina(int pagina)
{
    QStringList itens;
    const auto &e = E();
    if (!e.buffer)
        return itens;
    const QString chave = zeros(pagina, 4);
    for (const QString &item : *e.buffer) {
        const QString p = item.left(4);
        if (p == chave)
            itens << item;
        else if (QString::compare(p, chave) > 0)
            break;
    }
    return itens;
}

// ---- printer models ---------------------------------------------------------

void TKolvane::ConfiguraModelo(TModelo Modelo, int Linhas, TLinha LPP)
{
    auto &t = E().escapes;
    const QByteArray esc(1, char(27));
    switch (Modelo) {
    case Epson:
    case Rima:
        t.Espacamento = LPP == Seis ? bytes({27, 50}) : bytes({27, 48});
        // Only the low 8 bits of Linhas are kept: 66 lines gives byte 66, and 300 gives 44.
        t.TamanhoPagina = bytes({27, 67}) + char(Linhas & 0xFF);
        t.SaltoPagina = bytes({12});
        t.Negrito = bytes({27, 69});
        t.Italico = bytes({27, 52});
        t.Sublinhado = bytes({27, 45, 49});
        t.Expandido = bytes({27, 14});
        t.Inicializar = bytes({27, 64});
        if (Modelo == Epson) {
            t.Normal10 = bytes({18, 27, 80});
            t.Comprimir12 = bytes({18, 27, 77});
            t.Comprimir17 = bytes({27, 80, 27, 15});
            t.Comprimir20 = bytes({27, 77, 27, 15});
            t.Reset = bytes({27, 80, 18, 20, 27, 53, 27, 70, 27, 45, 48});
        } else {
            t.Normal10 = bytes({30, 48});
            t.Comprimir12 = bytes({30, 50});
            t.Comprimir17 = bytes({30, 52});
            t.Comprimir20 = bytes({30, 53});
            t.Reset = bytes({30, 48, 27, 53, 27, 70, 27, 45, 48});
        }
        break;
    case HP:
        t.Espacamento = esc + (LPP == Seis ? "&l6D" : "&l8D");
        // The HP length is written as decimal digits, so it has no 8-bit limit: 66 lines gives
        // "&l66P" after the escape byte.
        t.TamanhoPagina = esc + "&l" + QByteArray::number(Linhas) + "P";
        t.SaltoPagina = esc + "&l0H";
        t.Negrito = esc + "(s3B";
        t.Italico = esc + "(s1S";
        t.Sublinhado = esc + "&d0D";
        t.Normal10 = esc + "(s10H";
        t.Comprimir12 = esc + "(s12H";
        t.Comprimir17 = esc + "(s16.67H";
        t.Comprimir20 = esc + "(s20H";
        t.Reset = esc + "(s0B" + esc + "(s0S" + esc + "&d@" + esc + "(s10H" + esc + "(12U" + esc + "&l0L";
        t.Inicializar = esc + "E";
        // Expanded is half the default pitch.
        switch (FonteTamanhoPadrao) {
        case S05cpp: t.Expandido = esc + "(s2.5H"; break;
        case S10cpp: t.Expandido = esc + "(s5H"; break;
        case S12cpp: t.Expandido = esc + "(s6H"; break;
        case S17cpp: t.Expandido = esc + "(s8.33H"; break;
        case S20cpp: t.Expandido = esc + "(s10H"; break;
        }
        break;
    case Grafico:
        // Drawn on the printer's canvas: no escape strings at all.
        t = TabelaEscape{};
        break;
    case Personalizado: {
        // Each custom string is a space-separated list of decimal byte values, converted by
        // CodigosParaTexto.
        const TCustom &c = ImpressoraPersonalizada;
        t.Espacamento = CodigosParaTexto(LPP == Seis ? c.AvancaSextos : c.AvancaOitavos);
        t.TamanhoPagina = CodigosParaTexto(c.TamanhoPagina);
        t.SaltoPagina = CodigosParaTexto(c.SaltoPagina);
        t.Negrito = CodigosParaTexto(c.Negrito);
        t.Italico = CodigosParaTexto(c.Italico);
        t.Sublinhado = CodigosParaTexto(c.Sublinhado);
        t.Expandido = CodigosParaTexto(c.Expandido);
        t.Normal10 = CodigosParaTexto(c.Normal10);
        t.Comprimir12 = CodigosParaTexto(c.Comprimir12);
        t.Comprimir17 = CodigosParaTexto(c.Comprimir17);
        t.Comprimir20 = CodigosParaTexto(c.Comprimir20);
        t.Reset = CodigosParaTexto(c.Reset);
        t.Inicializar = CodigosParaTexto(c.Inicializar);
        break;
    }
    }

    // Default attribute.
    int atributo = bitDoTamanho(FonteTamanhoPadrao);
    if (FonteEstiloPadrao & Snegrito)
        atributo += 1;
    if (FonteEstiloPadrao & Sitalico)
        atributo += 2;
    if (FonteEstiloPadrao & Ssublinhado)
        atributo += 4;
    t.AtributoPadrao = atributo;
    t.AtributoPadraoGravado = trocaBits12(atributo);

    // Default style string.
    QByteArray estilo;
    if (FonteEstiloPadrao & Sitalico)
        estilo += t.Italico;
    if (FonteEstiloPadrao & Snegrito)
        estilo += t.Negrito;
    if (FonteEstiloPadrao & Ssublinhado)
        estilo += t.Sublinhado;
    switch (FonteTamanhoPadrao) {
    case S05cpp: estilo += t.Expandido; t.PassoBase = 5; break;
    case S10cpp: estilo += t.Normal10; t.PassoBase = 10; break;
    case S12cpp: estilo += t.Comprimir12; t.PassoBase = 12; break;
    case S17cpp: estilo += t.Comprimir17; t.PassoBase = 17; break;
    case S20cpp: estilo += t.Comprimir20; t.PassoBase = 20; break;
    }
    t.EstiloPadrao = estilo;

    // Each entry is the width, in base-pitch columns, of a character at 5, 10, 12, 17 and 20 cpi,
    // in that order. Example: at base 10 a 12 cpi character is 0.833 columns. Entry 0 is 2.0 in
    // every row, and any base other than 12, 17 or 20 uses the base-10 row.
    switch (t.PassoBase) {
    case 12: t.Fatores = {2.0, 1.2, 1.0, 0.701754, 0.6}; break;
    case 17: t.Fatores = {2.0, 1.71, 1.425, 1.0, 0.855}; break;
    case 20: t.Fatores = {2.0, 2.0, 1.666666, 1.16959, 1.0}; break;
    default: t.Fatores = {2.0, 1.0, 0.833333, 0.584795, 0.5}; break;
    }
}

// Turns text into printer bytes. With accents off, or on a Rima, accents are stripped and the text
// goes through ParaAnsi; other text printers use ParaOem, and the graphics printer uses ParaAnsi.
// Stripping replaces one character with one character, so column counts do not change.
QByteArray TKolvane::TrataAcentos(const QString &Texto) const
{
    if (Acentuacao == SemAcento || Impressora == Rima) {
        QString t = Texto;
        for (QChar &c : t) {
            switch (c.unicode()) {
            case u'á': case u'à': case u'ã': case u'â': case u'ä': case u'ª': c = u'a'; break;
            case u'é': case u'è': case u'ê': case u'ë': c = u'e'; break;
            case u'í': case u'ì': case u'î': case u'ï': c = u'i'; break;
            case u'ó': case u'ò': case u'õ': case u'ô': case u'ö': case u'º': c = u'o'; break;
            case u'ú': case u'ù': case u'û': case u'ü': c = u'u'; break;
            case u'Á': case u'À': case u'Ã': case u'Â': case u'Ä': c = u'A'; break;
            case u'É': case u'È': case u'Ê': case u'Ë': c = u'E'; break;
            case u'Í': case u'Ì': case u'Î': case u'Ï': c = u'I'; break;
            case u'Ó': case u'Ò': case u'Õ': case u'Ô': case u'Ö': c = u'O'; break;
            case u'Ú': case u'Ù': case u'Û': case u'Ü': c = u'U'; break;
            case u'ç': c = u'c'; break;
            case u'Ç': c = u'C'; break;
            case u'ñ': c = u'n'; break;
            case u'Ñ': c = u'N'; break;
            // These become spaces rather than being dropped, which keeps the text width.
            case u'¼': case u'½': case u'¾': case u'§': c = u' '; break;
            default: break;
            }
        }
        return matrixprint::ParaAnsi(t);
    }
    if (Impressora != Grafico)
        return matrixprint::ParaOem(Texto);
    return matrixprint::ParaAnsi(Texto);
}

// Maps the box letters that Linha writes, and any other letters of this set in a B item, to single
// bytes; every other byte passes unchanged. It works on bytes, so it runs after the text has been
// converted.
QByteArray TKolvane::TraduzBox(const QByteArray &Texto)
{
    QByteArray r = Texto;
    for (char &c : r) {
        switch (c) {
        case '=': c = char(205); break;
        case '-': c = char(196); break;
        case 'I': c = char(186); break;
        case 'i': c = char(179); break;
        case 'A': c = char(201); break;
        case 'a': c = char(218); break;
        case 'B': c = char(187); break;
        case 'b': c = char(191); break;
        case 'C': c = char(188); break;
        case 'c': c = char(217); break;
        case 'D': c = char(200); break;
        case 'd': c = char(192); break;
        case 'T': c = char(203); break;
        case 't': c = char(194); break;
        case 'V': c = char(202); break;
        case 'v': c = char(193); break;
        case '[': c = char(204); break;
        case '<': c = char(195); break;
        case ']': c = char(185); break;
        case '>': c = char(180); break;
        case '#': c = char(206); break;
        case '+': c = char(197); break;
        default: break;
        }
    }
    return r;
}

// Example: "27 64" gives the two bytes 27 and 64. A part that is not a number, such as the empty
// part left by a double space, is skipped, and 300 wraps to 44.
QByteArray TKolvane::CodigosParaTexto(const QString &Texto)
{
    QByteArray r;
    if (Texto.isEmpty())
        return r;
    const QStringList partes = Texto.split(u' ');
    for (const QString &parte : partes) {
        int valor = 0;
        if (TryStrToInt(parte, valor))
            r += char(valor & 0xFF);
    }
    return r;
}

// ---- output -----------------------------------------------------------------

bool TKolvane::TestaPorta(const QString &Porta)
{
    auto &sistema = matrixprint::Sistema();
    m_statusPorta = QStringLiteral("Não é possível testar impressora em ") + Porta;
    const QString nome = Porta.toUpper();
    static const QStringList portas{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                                    QStringLiteral("LPT4")};
    const int porta = int(portas.indexOf(nome));
    if (porta < 0)
        return true;
    int status = -1;
    for (int i = 0; i < 11; ++i) {
        if (i > 0) {
            processaMensagens();
            sistema.Espera(100);
        }
        status = sistema.StatusPorta(porta);
        // A port whose status cannot be read is not tested.
        if (status < 0)
            return true;
        if (status == 144 || status == 56 || status == 32 || status == 24)
            break;
    }
    switch (status) {
    case 144: m_statusPorta = QStringLiteral("Impressora Ok"); break;
    case 56: m_statusPorta = QStringLiteral("Impressora Sem Papel"); break;
    case 32: m_statusPorta = QStringLiteral("Impressora Desligada"); break;
    case 24: m_statusPorta = QStringLiteral("Impressora esta Fora de Linha"); break;
    default: m_statusPorta = QStringLiteral("Impressora com Erro desconhecido"); break;
    }
    return status == 144;
}

// Repeats the test while it fails and the operator picks Retry; Abort aborts the report. Returns
// false once the report is aborted, including by an earlier abort; with TestarPorta off it only
// reports that flag.
bool TKolvane::lacoTestePorta()
{
    if (TestarPorta) {
        while (!TestaPorta(PortaComunicacao)) {
            if (MessageDlg(m_statusPorta, mtConfirmation, mbAbort | mbRetry) == mrAbort) {
                Abortar();
                break;
            }
        }
    }
    return !E().abortado;
}

// Once a write has failed, every later call returns false without writing, so the page loops stop
// at their next send. A port failure shows Erro #03 once; a spooler failure shows nothing here.
// Graphics or no output returns false.
bool TKolvane::envia(const QByteArray &dados)
{
    auto &e = E();
    if (e.falhaSaida)
        return false;
    switch (e.saida) {
    case ModoSaida::Arquivo: {
        const int codigo = matrixprint::Sistema().EscrevePorta(dados);
        if (codigo != 0) {
            e.falhaSaida = true;
            erro(QStringLiteral("Erro #03 - I/O ") + QString::number(codigo) + QLatin1Char(' ') + PortaComunicacao);
            return false;
        }
        return true;
    }
    case ModoSaida::Spooler:
        if (!matrixprint::Sistema().EscreveJob(dados)) {
            e.falhaSaida = true;
            return false;
        }
        return true;
    default:
        return false;
    }
}

// Three paths: a QPainter on the system's graphics printer, a spooler job when UsaGerenciadorImpr
// is set, or the raw port. The text paths first send line spacing, page length, reset and the
// default style. falhaSaida is cleared so that a failure in an earlier report does not block this
// one.
bool TKolvane::AbrirSaida(const QString &NomeArquivo)
{
    auto &e = E();
    auto &sistema = matrixprint::Sistema();
    e.falhaSaida = false;
    const auto &t = e.escapes;
    const QByteArray cabecalho = t.Espacamento + t.TamanhoPagina + t.Reset + t.EstiloPadrao;
    if (Impressora == Grafico) {
        e.impressora = sistema.ImpressoraGrafica();
        e.impressora->setPageOrientation(Orientacao == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        e.impressora->setDocName(TitulodoRelatorio);
        e.pintor = std::make_unique<QPainter>();
        // When painting cannot start, both objects are dropped, so FecharSaida has nothing to end.
        if (!e.pintor->begin(e.impressora.get())) {
            e.pintor.reset();
            e.impressora.reset();
            return false;
        }
        e.saida = ModoSaida::Grafico;
        return true;
    }
    if (UsaGerenciadorImpr) {
        const int codigo = sistema.AbreJob(sistema.ImpressoraAtual(), TitulodoRelatorio, NomeArquivo);
        if (codigo != 0) {
            ShowMessage(QStringLiteral("Error ") + QString::number(codigo));
            return false;
        }
        e.saida = ModoSaida::Spooler;
        envia(cabecalho);
        return true;
    }
    const int codigo = sistema.AbrePorta(PortaComunicacao);
    if (codigo != 0) {
        erro(QStringLiteral("Erro #03 - I/O ") + QString::number(codigo) + QLatin1Char(' ') + PortaComunicacao);
        return false;
    }
    e.saida = ModoSaida::Arquivo;
    if (!envia(cabecalho)) {
        sistema.FechaPorta();
        e.saida = ModoSaida::Nenhum;
        return false;
    }
    return true;
}

// Ends whatever AbrirSaida opened. For graphics it ends the painting; for the spooler and the port
// it sends Inicializar as a trailer and then closes. A close error is shown unless the trailer
// write has just failed and shown its own error. saida goes back to Nenhum in every case.
bool TKolvane::FecharSaida()
{
    auto &e = E();
    auto &sistema = matrixprint::Sistema();
    bool ok = true;
    switch (e.saida) {
    case ModoSaida::Grafico:
        if (e.pintor)
            e.pintor->end();
        e.pintor.reset();
        e.impressora.reset();
        break;
    case ModoSaida::Spooler:
        envia(e.escapes.Inicializar);
        sistema.FechaJob();
        break;
    case ModoSaida::Arquivo: {
        // After a failed write the trailer is not tried again.
        if (!e.falhaSaida)
            ok = envia(e.escapes.Inicializar);
        const int codigo = sistema.FechaPorta();
        if (codigo != 0 && ok) {
            erro(QStringLiteral("Erro #03 - I/O ") + QString::number(codigo) + QLatin1Char(' ') + PortaComunicacao);
            ok = false;
        }
        break;
    }
    case ModoSaida::Nenhum:
        break;
    }
    e.saida = ModoSaida::Nenhum;
    return ok;
}

// An empty NomeArquivo means printing to the printer; only then may OnBeforePrint cancel, and only
// then is OnAfterPrint called. Each copy runs every page from first to last, including pages with
// no item. The loop stops at a cancel, an abort or a failed write.
void TKolvane::Imprimir(const QString &NomeArquivo)
{
    auto &e = E();
    if (NomeArquivo.isEmpty()) {
        Continuar = true;
        if (OnBeforePrint)
            OnBeforePrint(this, Continuar);
        if (!Continuar)
            return;
    }
    e.abortado = false;
    // The port is tested before it is opened, so the operator can abort before anything is sent.
    if (TestarPorta && !lacoTestePorta())
        return;
    const int total = TotalPaginas();
    // Example: PaginaFinal 9999 on a three-page report is cut back to 3.
    if (total < e.ultima)
        e.ultima = total;
    // An empty report has no pages beyond those begun: it must not run to
    // the 9999 pages the empty count stands for.
    if ((!e.buffer || e.buffer->isEmpty()) && e.ultima > e.paginaAtual)
        e.ultima = e.paginaAtual;
    if (!AbrirSaida(NomeArquivo))
        return;
    {
        TDFMProgr progresso(this, NomeArquivo.isEmpty() ? QStringLiteral("Imprimindo") : QStringLiteral("Gravando"),
                            TitulodoRelatorio);
        // Counts the items in the range for the progress bar. The sorted buffer lets the count
        // stop at the first item past the last page, and each copy advances the bar again.
        int quantidade = 0;
        if (e.buffer) {
            for (const QString &item : *e.buffer) {
                const int pagina = item.left(4).toInt();
                if (pagina > e.ultima)
                    break;
                if (pagina >= e.primeira)
                    ++quantidade;
            }
        }
        progresso.Inicia(quantidade * e.copias);
        e.paginaGraficaImpressa = false;
        const int primeira = e.primeira;
        const int ultima = e.ultima;
        const int copias = e.copias;
        bool parar = false;
        for (int copia = 0; copia < copias && !parar; ++copia) {
            for (int pagina = primeira; pagina <= ultima; ++pagina) {
                // The page routines read the page to print from paginaAtual.
                e.paginaAtual = pagina;
                if (Impressora == Grafico) {
                    // The first graphics page uses the page the painter began on; each later page
                    // starts a new printer page.
                    if (e.paginaGraficaImpressa && e.impressora)
                        e.impressora->newPage();
                    ImprimePaginaGrafica(&progresso);
                } else {
                    ImprimePaginaTexto(&progresso);
                }
                processaMensagens();
                progresso.repaint();
                if (TDFMProgr::Cancelado() || e.abortado || e.falhaSaida) {
                    parar = true;
                    break;
                }
            }
        }
    }
    // The output is closed even when the loop stopped early.
    FecharSaida();
    if (NomeArquivo.isEmpty() && OnAfterPrint)
        OnAfterPrint(this);
}

// Collects the page's items, which are already in line, column and attribute order, then drives a
// virtual print head. It sends line ends until the item's line, spaces or backspaces until its
// column, then the text with its attribute's codes. A cancel or a failed write returns without the
// page's SaltoPagina.
void TKolvane::ImprimePaginaTexto(TDFMProgr *progresso)
{
    auto &e = E();
    const auto &t = e.escapes;
    const QString chave = zeros(e.paginaAtual, 4);
    QStringList itens;
    if (e.buffer) {
        for (const QString &item : *e.buffer) {
            processaMensagens();
            if (avisaCancelado())
                return;
            const QString p = item.left(4);
            if (p == chave)
                itens << item;
            else if (QString::compare(p, chave) > 0)
                break;
        }
    }
    const QByteArray fimDeLinha = e.saida == ModoSaida::Spooler ? QByteArray("\n\r") : QByteArray("\r\n");
    int linhaCabeca = 1;
    int colunaCabeca = 1;
    for (const QString &item : std::as_const(itens)) {
        processaMensagens();
        if (progresso)
            progresso->Avanca();
        if (avisaCancelado())
            return;
        const int linha = item.mid(4, 3).toInt();
        const int coluna = item.mid(7, 3).toInt();
        int atributo = item.mid(10, 3).toInt();
        const QChar tipo = item.size() > 13 ? item.at(13) : QChar(u'T');
        QByteArray texto = TrataAcentos(item.mid(14));
        // Type C items carry code text: the converted bytes are read back and parsed as decimal
        // byte values, so the item sends raw codes.
        if (tipo == u'C')
            texto = CodigosParaTexto(matrixprint::DeAnsi(texto));
        else if (tipo == u'B')
            texto = TraduzBox(texto);

        while (linhaCabeca < linha) {
            if (!lacoTestePorta())
                return;
            if (!envia(fimDeLinha))
                return;
            ++linhaCabeca;
            colunaCabeca = 1;
        }
        QByteArray peca;
        // Backspaces step the head back when a piece starts left of where the previous one ended,
        // since pieces on one line can overlap.
        while (colunaCabeca < coluna) {
            peca += ' ';
            ++colunaCabeca;
        }
        while (colunaCabeca > coluna) {
            peca += '\b';
            --colunaCabeca;
        }
        bool comPrefixo = false;
        QByteArray prefixo;
        int passo = 0;
        // Decoded from the highest bit down. The pitch bits add their codes, and the last one
        // found sets passo; then come underline, bold and italic. Example: stored 34 = 32 + 2
        // gives Comprimir12 and then Negrito, with passo 12.
        if (atributo != t.AtributoPadraoGravado) {
            comPrefixo = true;
            if (atributo >= 128) { prefixo += t.Comprimir20; passo = 20; atributo -= 128; }
            if (atributo >= 64) { prefixo += t.Comprimir17; passo = 17; atributo -= 64; }
            if (atributo >= 32) { prefixo += t.Comprimir12; passo = 12; atributo -= 32; }
            if (atributo >= 16) { prefixo += t.Normal10; passo = 10; atributo -= 16; }
            if (atributo >= 8) { prefixo += t.Expandido; passo = 5; atributo -= 8; }
            if (atributo >= 4) { prefixo += t.Sublinhado; atributo -= 4; }
            if (atributo >= 2) { prefixo += t.Negrito; atributo -= 2; }
            if (atributo >= 1) { prefixo += t.Italico; atributo -= 1; }
        }
        // Text at a pitch other than the base is followed by one backspace per byte, so the head
        // returns to where it started and colunaCabeca stays put. At base pitch the head column
        // advances by the text length; code items never advance it.
        if (passo != 0 && passo != t.PassoBase)
            texto += QByteArray(texto.size(), '\b');
        else if (tipo != u'C')
            colunaCabeca += int(texto.size());
        // A piece with a non-default attribute ends with Reset and the default style, so the next
        // piece starts from the default look.
        if (comPrefixo)
            peca += prefixo + texto + t.Reset + t.EstiloPadrao;
        else
            peca += texto;
        if (!lacoTestePorta())
            return;
        if (!envia(peca))
            return;
    }
    // Every page ends with SaltoPagina, even one with no items.
    if (!lacoTestePorta())
        return;
    envia(t.SaltoPagina);
}

// Draws the page into a QPicture on a grid of 8 by 16 units per character cell, then scales that
// picture into the rectangle RetanguloImpressao computes from the device's resolution, paper and
// margins. Example: 80 columns by 66 lines is a 640 by 1056 picture. When DesenhaPagina returns
// false, OnCancel is told and whatever was drawn is still placed on the page.
void TKolvane::ImprimePaginaGrafica(TDFMProgr *progresso)
{
    auto &e = E();
    if (!e.pintor || !e.impressora)
        return;
    QPicture figura;
    {
        // Leaving this block ends the painter on the picture, so the picture is complete before it
        // is drawn on the printer.
        QPainter p(&figura);
        matrixprint::OpcoesDesenho opcoes = matrixprint::OpcoesDesenho::ParaImpressao(*this);
        if (!matrixprint::DesenhaPagina(p, opcoes, e.paginaAtual, progresso)) {
            if (OnCancel)
                OnCancel(this);
        }
    }
    QPrinter &impressora = *e.impressora;
    const QRect papel = impressora.paperRect(QPrinter::DevicePixel).toRect();
    const QRect pagina = impressora.pageRect(QPrinter::DevicePixel).toRect();
    matrixprint::CapacidadesDispositivo caps;
    caps.logPixelsX = impressora.logicalDpiX();
    caps.logPixelsY = impressora.logicalDpiY();
    caps.physicalWidth = papel.width();
    caps.physicalHeight = papel.height();
    // The position of the printable area within the paper, in device pixels.
    caps.physicalOffsetX = pagina.left() - papel.left();
    caps.physicalOffsetY = pagina.top() - papel.top();
    const QRect alvo = matrixprint::RetanguloImpressao(caps, TamanhoQteLinhas, TamanhoQteColunas, TamanhoQteLPP,
                                                       e.escapes.PassoBase);
    const QSize tamanho(TamanhoQteColunas * 8, TamanhoQteLinhas * 16);
    // save and restore keep each page's translate and scale from piling up on the next page.
    e.pintor->save();
    e.pintor->translate(alvo.topLeft());
    e.pintor->scale(double(alvo.width()) / tamanho.width(), double(alvo.height()) / tamanho.height());
    e.pintor->drawPicture(0, 0, figura);
    e.pintor->restore();
    e.paginaGraficaImpressa = true;
}

// ---- files ------------------------------------------------------------------

void TKolvane::fechaPaginaPendente()
{
    if (m_paginaPendente) {
        if (OnBeforeNewPage)
            OnBeforeNewPage(this, E().paginaAtual);
        m_paginaPendente = false;
    }
}

namespace {

// First line of a saved report: tells the engine's files from any other.
const QByteArray AssinaturaKVR = "<< KOLVANE - RELATORIO GRAVADO >>";
const QByteArray AvisoKVR = matrixprint::ParaAnsi(QStringLiteral("<< ESTE  ARQUIVO NÃO DEVE SER EDITADO >>"));
const QByteArray FimDeLinha = "\r\n";

QString mensagemAbertura(const QString &nome)
{
    return QStringLiteral("Erro na abertura do arquivo...\n\nArquivo: ") + nome;
}

// Writes whole lines to a file; remembers the first failure.
class ArquivoTexto {
public:
    bool Abre(const QString &nome) { return m_arquivo.Abre(nome) == 0; }
    // Each line gets CR LF. The methods report true when ArquivoPorta returns a zero status.
    bool Linha(const QByteArray &texto) { return m_arquivo.Escreve(texto + FimDeLinha) == 0; }
    bool Fecha() { return m_arquivo.Fecha() == 0; }

private:
    matrixprint::ArquivoPorta m_arquivo;
};

} // namespace

// Closes the page still open, lets OnSave change the file name and returns
// the name to write; empty when there is nothing to write.
QString TKolvane::nomeParaSalvar(const QString &NomeArquivo)
{
    // The pending page is closed first, so any items OnBeforeNewPage adds are in the saved output.
    fechaPaginaPendente();
    ArquivoLocal = NomeArquivo;
    if (OnSave)
        OnSave(this, ArquivoLocal);
    return ArquivoLocal;
}

// True when the operator cancelled in the progress window; tells OnCancel.
bool TKolvane::avisaCancelado()
{
    if (!TDFMProgr::Cancelado())
        return false;
    if (OnCancel)
        OnCancel(this);
    return true;
}

// The header lines are: the signature, the notice, the item count (6 digits), the title, the lines
// and columns (6 digits each), "6" or "8" lines per inch, the size code F05..F20, and the style
// letters N, I, S. The items follow, one per line. The count is written before the items, so a
// cancel or a write error part way through leaves fewer items than the count, which CarregaKVR
// warns about.
void TKolvane::SalvaKVR(const QString &NomeArquivo)
{
    const QString nome = nomeParaSalvar(NomeArquivo);
    if (nome.isEmpty())
        return;
    ArquivoTexto arquivo;
    if (!arquivo.Abre(nome)) {
        ShowMessage(mensagemAbertura(nome));
        return;
    }
    const QStringList itens = Buffer();
    QByteArray estilo;
    if (FonteEstiloPadrao & Snegrito)
        estilo += 'N';
    if (FonteEstiloPadrao & Sitalico)
        estilo += 'I';
    if (FonteEstiloPadrao & Ssublinhado)
        estilo += 'S';
    // Indexed by the size's enum value. CarregaKVR uses the same table, so the two must keep the
    // same order.
    static const char *const tamanhos[] = {"F05", "F10", "F12", "F17", "F20"};
    const QList<QByteArray> controle{
        AssinaturaKVR,
        AvisoKVR,
        zeros(int(itens.size()), 6).toLatin1(),
        matrixprint::ParaAnsi(TitulodoRelatorio),
        zeros(TamanhoQteLinhas, 6).toLatin1(),
        zeros(TamanhoQteColunas, 6).toLatin1(),
        TamanhoQteLPP == Seis ? QByteArray("6") : QByteArray("8"),
        QByteArray(tamanhos[FonteTamanhoPadrao]),
        estilo,
    };
    for (const QByteArray &linha : controle) {
        if (!arquivo.Linha(linha)) {
            arquivo.Fecha();
            ShowMessage(QStringLiteral("Erro na gravação do Registro de Controle..."));
            return;
        }
    }
    {
        TDFMProgr progresso(this, QStringLiteral("Gravando"), nome);
        progresso.Inicia(int(itens.size()));
        for (const QString &item : itens) {
            progresso.Avanca();
            processaMensagens();
            if (avisaCancelado())
                break;
            if (!arquivo.Linha(matrixprint::ParaAnsi(item))) {
                ShowMessage(QStringLiteral("Erro na gravaçao do arquivo...\n\nArquivo: ") + nome);
                break;
            }
        }
    }
    arquivo.Fecha();
}

// OnLoad may change or clear the name, and an empty name loads nothing. The notice line is read
// but not checked. The report's settings and buffer are replaced only after every item read has
// passed itemValido; a cancel keeps the items read so far.
void TKolvane::CarregaKVR(const QString &NomeArquivo)
{
    ArquivoLocal = NomeArquivo;
    if (OnLoad)
        OnLoad(this, ArquivoLocal);
    const QString nome = ArquivoLocal;
    if (nome.isEmpty())
        return;
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        ShowMessage(mensagemAbertura(nome));
        return;
    }
    // One line without its end (CR LF, or LF alone); nothing at the end of
    // the file.
    auto leLinha = [&arquivo](QByteArray &linha) {
        if (arquivo.atEnd())
            return false;
        linha = arquivo.readLine();
        if (linha.endsWith('\n'))
            linha.chop(1);
        if (linha.endsWith('\r'))
            linha.chop(1);
        return true;
    };
    const QString invalido = QStringLiteral("Formato do arquivo é inválido...");
    QByteArray linha;
    if (!leLinha(linha) || linha != AssinaturaKVR) {
        ShowMessage(invalido);
        return;
    }
    // The control lines are read first and taken only once every item has
    // been read: a damaged file leaves the report as it was.
    int esperados = 0;
    QString titulo;
    int linhas = 0, colunas = 0;
    TLinha lpp = Seis;
    TSize tamanho = FonteTamanhoPadrao;
    TStyle estilo = 0;
    try {
        QByteArray l2, l3, l4, l5, l6, l7, l8, l9;
        if (!leLinha(l2) || !leLinha(l3))
            throw platform::Error(invalido);
        esperados = StrToInt(matrixprint::DeAnsi(l3));
        if (!leLinha(l4))
            throw platform::Error(invalido);
        titulo = matrixprint::DeAnsi(l4);
        if (!leLinha(l5))
            throw platform::Error(invalido);
        linhas = StrToInt(matrixprint::DeAnsi(l5));
        if (!leLinha(l6))
            throw platform::Error(invalido);
        colunas = StrToInt(matrixprint::DeAnsi(l6));
        if (!leLinha(l7))
            throw platform::Error(invalido);
        // Anything other than "6" reads as 8 lines per inch.
        lpp = l7 == "6" ? Seis : Oito;
        if (!leLinha(l8))
            throw platform::Error(invalido);
        static const char *const tamanhos[] = {"F05", "F10", "F12", "F17", "F20"};
        // An unknown size code keeps the current default size.
        for (int i = 0; i < 5; ++i) {
            if (l8 == tamanhos[i])
                tamanho = TSize(i);
        }
        if (!leLinha(l9))
            throw platform::Error(invalido);
        estilo = (l9.contains('N') ? int(Snegrito) : 0) | (l9.contains('I') ? int(Sitalico) : 0)
                 | (l9.contains('S') ? int(Ssublinhado) : 0);
    } catch (const platform::Error &) {
        ShowMessage(invalido);
        return;
    }
    QStringList itens;
    bool danificado = false;
    {
        TDFMProgr progresso(this, QStringLiteral("Lendo"), nome);
        progresso.Inicia(esperados);
        // An empty line ends the items, as does the end of the file.
        while (leLinha(linha) && !linha.isEmpty()) {
            const QString item = matrixprint::DeAnsi(linha);
            if (!itemValido(item)) {
                danificado = true;
                break;
            }
            itens << item;
            processaMensagens();
            progresso.Avanca();
            if (avisaCancelado())
                break;
        }
    }
    arquivo.close();
    if (danificado) {
        ShowMessage(invalido);
        return;
    }
    TitulodoRelatorio = titulo;
    TamanhoQteLinhas = linhas;
    TamanhoQteColunas = colunas;
    TamanhoQteLPP = lpp;
    FonteTamanhoPadrao = tamanho;
    FonteEstiloPadrao = estilo;
    // The items are sorted again in case the file's order differs. stable_sort keeps file order
    // among equal items, as adicionaItem keeps the order of insertion.
    std::stable_sort(itens.begin(), itens.end(), menorItem);
    auto &e = E();
    e.buffer = itens;
    if (e.buffer->size() != esperados)
        ShowMessage(QStringLiteral("KolVane: Erro no controle, relatório pode causar erro"));
    // Rebuilds the escape table for the loaded sizes and style. The report is not opened, so
    // aberto keeps its value.
    ConfiguraModelo(Impressora, TamanhoQteLinhas, TamanhoQteLPP);
}

// Prints the whole report, one copy, into the named file by using the name as the port; the port
// and the range are put back afterwards. With UsaGerenciadorImpr set, the name goes to AbreJob
// instead. Because the name is not empty, Imprimir skips OnBeforePrint and OnAfterPrint.
void TKolvane::SalvaPRN(const QString &NomeArquivo)
{
    if (Impressora == Grafico) {
        ShowMessage(QStringLiteral("Desculpe, mas o modo gráfico não esta disponível..."));
        return;
    }
    const QString nome = nomeParaSalvar(NomeArquivo);
    if (nome.isEmpty())
        return;
    auto &e = E();
    const QString porta = PortaComunicacao;
    const int primeira = e.primeira;
    const int ultima = e.ultima;
    const int copias = e.copias;
    PortaComunicacao = nome;
    e.primeira = 1;
    e.ultima = 9999;
    e.copias = 1;
    Imprimir(nome);
    PortaComunicacao = porta;
    e.primeira = primeira;
    e.ultima = ultima;
    e.copias = copias;
}

// Lays the items out as plain lines with no escape codes. Code items add no text, box items go
// through TraduzBox, and the first write error stops further writing.
void TKolvane::SalvaTXT(const QString &NomeArquivo)
{
    const QString nome = nomeParaSalvar(NomeArquivo);
    if (nome.isEmpty())
        return;
    ArquivoTexto arquivo;
    if (!arquivo.Abre(nome)) {
        ShowMessage(mensagemAbertura(nome));
        return;
    }
    const QStringList itens = Buffer();
    bool falhou = false;
    auto escreve = [&](const QByteArray &texto) {
        if (!falhou && !arquivo.Linha(texto)) {
            falhou = true;
            ShowMessage(QStringLiteral("Erro na gravaçao do arquivo...\n\nArquivo: ") + nome);
        }
    };
    {
        TDFMProgr progresso(this, QStringLiteral("Gravando"), nome);
        progresso.Inicia(int(itens.size()));
        int paginaAtual = 1;
        int linhaAtual = 1;
        QByteArray buffer;
        for (const QString &item : itens) {
            progresso.Avanca();
            processaMensagens();
            if (avisaCancelado())
                break;
            const int pagina = item.left(4).toInt();
            const int linha = item.mid(4, 3).toInt();
            const int coluna = item.mid(7, 3).toInt();
            const QChar tipo = item.size() > 13 ? item.at(13) : QChar(u'T');
            QByteArray texto;
            if (tipo == u'B')
                texto = TraduzBox(matrixprint::ParaAnsi(item.mid(14)));
            else if (tipo != u'C')
                texto = TrataAcentos(item.mid(14));
            if (pagina != paginaAtual) {
                escreve(buffer);
                for (int i = linhaAtual; i < TamanhoQteLinhas; ++i)
                    escreve(QByteArray());
                paginaAtual = pagina;
                linhaAtual = 1;
                buffer.clear();
            }
            if (linha != linhaAtual) {
                escreve(buffer);
                ++linhaAtual;
                while (linhaAtual < linha) {
                    escreve(QByteArray());
                    ++linhaAtual;
                }
                buffer.clear();
            }
            // Example: with "AB" in the buffer, an item at column 5 pads it to "AB  " before its
            // text; an item at column 2 cuts it to "A".
            if (buffer.size() < coluna - 1)
                buffer += QByteArray(coluna - 1 - buffer.size(), ' ');
            else
                buffer.truncate(std::max(0, coluna - 1));
            buffer += texto;
            if (falhou)
                break;
        }
        if (!falhou)
            escreve(buffer);
    }
    arquivo.Fecha();
}
