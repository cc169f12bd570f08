#pragma once

// TKolvane: the matrix-printer report object. A report is laid out by page,
// line and column and kept in one process-wide page buffer (sorted, so pieces
// may be added in any order) until it is closed; closing shows the preview
// or prints at once, with the escape codes of the chosen printer model, to a
// port, a file, the spooler (a raw CUPS job) or, for the graphic model, a
// printer drawn on like any page.
//
//     TKolvane kv(window);              // properties keep their defaults...
//     kv.TamanhoQteLinhas = 66;         // ...or ConfiguraImpressora(&kv)
//     kv.Abrir();
//     kv.ImpF(2, 1, "R E C I B O", 1);  // line, column, text, attribute
//     kv.ImpD(2, 50, "VALOR R$: 10,00", 1); // right-aligned before column 50
//     kv.Linha(3, 1, 50);               // a plain single box line
//     kv.NovaPagina();
//     kv.Fechar();                      // preview or print
//
// Only one report is open at a time in the whole program, whatever the number
// of objects: a second Abrir reports error #01.
//
// Attribute bytes (ImpF, ImpD): 0 the default attribute; 1 bold, 2 italic,
// 4 underline, 8 expanded, 16 10 cpi, 32 12 cpi, 64 17 cpi, 128 20 cpi.
// The buffer stores them with bits 1 and 2 exchanged.

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

enum TAcento { Transliterate, SemAcento };
enum TModelo { Epson, Rima, HP, Grafico, Personalizado };
enum TLinha { Seis, Oito };
enum TSize { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp };
// A set of styles: or-ed TEstilo values.
enum TEstilo { Snegrito = 1, Sitalico = 2, Ssublinhado = 4 };
using TStyle = int;
enum TStatBut { Ativo, Inativo, Invisivel };
enum TPrinterOrientation { poPortrait, poLandscape };

// Escape strings of the custom printer model: decimal byte values separated
// by single blanks (the defaults are the Epson codes). Copying copies all.
class TCustom {
public:
    QString NomeImpressora = QStringLiteral("Modelo Personalizado - (Epson)");
    QString AvancaOitavos = QStringLiteral("27 48");
    QString AvancaSextos = QStringLiteral("27 50");
    QString SaltoPagina = QStringLiteral("12");
    QString TamanhoPagina = QStringLiteral("27 67 66");
    QString Negrito = QStringLiteral("27 69");
    QString Italico = QStringLiteral("27 52");
    QString Sublinhado = QStringLiteral("27 45 49");
    QString Expandido = QStringLiteral("27 14");
    QString Normal10 = QStringLiteral("18 27 80");
    QString Comprimir12 = QStringLiteral("18 27 77");
    QString Comprimir17 = QStringLiteral("27 80 27 15");
    QString Comprimir20 = QStringLiteral("27 77 27 15");
    QString Reset = QStringLiteral("27 80 18 20 27 53 27 70 27 45 48");
    QString Inicializar = QStringLiteral("27 64");
};

class TPreviewOptions {
public:
    bool PaginaZebrada = false;  // shade every odd-numbered line
    bool Remalina = false;       // draw the tractor-feed margins
    QString CaptionPreview = QStringLiteral("Kolvane Preview");
    // Percent, or 0 whole page, -1 fit width, -2 100 %.
    int PreviewZoom = 100;
    QColor CorPapelPreview = Qt::white;
    QColor CorLetraPreview = Qt::black;
    bool Preview = false;        // closing the report previews it
    TStatBut BotaoSetup = Ativo;
    TStatBut BotaoImprimir = Ativo;
    TStatBut BotaoGravar = Ativo;
    TStatBut BotaoLer = Ativo;
};

// The escape table of the configured model (process-wide).
struct TabelaEscape {
    QByteArray Negrito, Italico, Sublinhado, Expandido;
    QByteArray Normal10, Comprimir12, Comprimir17, Comprimir20;
    QByteArray Espacamento;   // line spacing (sixths or eighths)
    QByteArray TamanhoPagina; // page length
    QByteArray Reset, SaltoPagina, Inicializar;
    QByteArray EstiloPadrao;  // the default style string
    int AtributoPadrao = 16;        // input encoding
    int AtributoPadraoGravado = 16; // stored encoding
    int PassoBase = 10;             // 5, 10, 12, 17 or 20
    // Pitch factors of expanded, 10, 12, 17 and 20 cpi.
    std::array<double, 5> Fatores{2.0, 1.0, 0.833333, 0.584795, 0.5};
};

class TDFMProgr;

class TKolvane : public QObject {
    Q_OBJECT
public:
    explicit TKolvane(QObject *owner = nullptr);
    ~TKolvane() override;

    // ---- properties -------------------------------------------------------
    TCustom ImpressoraPersonalizada;
    TPreviewOptions OpcoesPreview;
    TAcento Acentuacao = Transliterate;
    QString CaptionSetup = QStringLiteral("Kolvane Setup");
    QString TitulodoRelatorio;
    bool UsaGerenciadorImpr = false;     // raw job through the spooler
    QColor CorForm = QColor(240, 240, 240);
    QColor CorFonte = Qt::black;
    TModelo Impressora = Epson;
    QString PortaComunicacao = QStringLiteral("LPT1");
    bool TestarPorta = true;
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    TLinha TamanhoQteLPP = Seis;
    int NumeroPaginaInicial = 1;
    int PaginaInicial = 1;
    int PaginaFinal = 9999;
    int NumerodeCopias = 1;
    TSize FonteTamanhoPadrao = S10cpp;
    TStyle FonteEstiloPadrao = 0;
    TPrinterOrientation Orientacao = poPortrait;

    // ---- events -----------------------------------------------------------
    std::function<void(TKolvane *Sender, const QString &Mensagem)> OnErro;
    std::function<void(TKolvane *Sender, int Pagina)> OnNewPage;
    std::function<void(TKolvane *Sender, int Pagina)> OnBeforeNewPage;
    std::function<void(TKolvane *Sender, bool &Continuar)> OnBeforePrint;
    std::function<void(TKolvane *Sender)> OnAfterPrint;
    std::function<void(TKolvane *Sender)> OnCancel;
    std::function<void(TKolvane *Sender, QString &ArquivoLocal)> OnSave;
    std::function<void(TKolvane *Sender, QString &ArquivoLocal)> OnLoad;
    std::function<void(TKolvane *Sender)> OnPreview;

    // ---- the report -------------------------------------------------------
    bool Abrir();
    bool ImpF(int Linha, int Coluna, const QString &Texto, int Fonte);
    bool ImpD(int Linha, int ColunaFinal, const QString &Texto, int Fonte);
    // Tipo 0 plain, 1 top, 2 bottom, 3 middle; Duplo for double strokes.
    void Linha(int Linha, int ColunaIni, int ColunaFim, int Tipo = 0, bool Duplo = false);
    int NovaPagina();
    bool Fechar();
    bool Abortar();
    bool Setup();
    // Empty name: to the printer; else the printer stream into that file.
    void Imprimir(const QString &NomeArquivo = QString());

    // ---- files ------------------------------------------------------------
    void SalvaKVR(const QString &NomeArquivo);
    void CarregaKVR(const QString &NomeArquivo);
    void SalvaPRN(const QString &NomeArquivo);
    void SalvaTXT(const QString &NomeArquivo);

    // ---- model and conversions -------------------------------------------
    void ConfiguraModelo(TModelo Modelo, int Linhas, TLinha LPP);
    QByteArray TrataAcentos(const QString &Texto) const;
    static QByteArray TraduzBox(const QByteArray &Texto);
    static QByteArray CodigosParaTexto(const QString &Texto);

    // The current printer's port: its first 4 characters when it names an
    // LPT port, else the whole port.
    static QString PortaPadrao();
    // The port status test; sets StatusPorta().
    bool TestaPorta(const QString &Porta);
    QString StatusPorta() const { return m_statusPorta; }

    void MostraPreview();

    // ---- process-wide report state ---------------------------------------
    // Page of the last buffer item; 9999 when the buffer is empty.
    static int TotalPaginas();
    static bool RelatorioAberto();
    static bool RelatorioAbortado();
    static bool PreviewAtivo();
    static QStringList Buffer();        // the items in buffer order
    static int PaginaAtual();
    static int PrimeiraPagina();
    static int UltimaPagina();
    static int Copias();
    static void DefineIntervalo(int primeira, int ultima, int copias);
    static const TabelaEscape &Escapes();
    // The items of one page, in buffer order.
    static QStringList ItensDaPagina(int pagina);

private:
    void erro(const QString &mensagem);
    void fechaPaginaPendente();
    QString nomeParaSalvar(const QString &NomeArquivo);
    bool avisaCancelado();
    bool lacoTestePorta();
    bool AbrirSaida(const QString &NomeArquivo);
    bool FecharSaida();
    bool envia(const QByteArray &dados);
    void ImprimePaginaTexto(TDFMProgr *progresso);
    void ImprimePaginaGrafica(TDFMProgr *progresso);

    bool Continuar = true;
    bool m_paginaPendente = false;
    QString ArquivoLocal;
    QString m_statusPorta;
};
