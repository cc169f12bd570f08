/*
 * Copies the print settings into the TKolvane report object field by field: integers through
 * StrToInt, yes/no flags by comparing with "S", and the printer model by its full name. A fixed
 * font size and 80 columns are set after all the settings.
 */
#include "core/configura_impressora.h"

#include "core/parametros.h"
#include "matrixprint/kolvane.h"
#include "platform/text/format.h"

void ConfiguraImpressora(TKolvane *kolvane)
{
    TKolvane &kv = *kolvane;
    const QString sim = QStringLiteral("S");
    kv.TamanhoQteLPP = Seis;
    kv.OpcoesPreview.PreviewZoom = StrToInt(LeParametro(parametros::Zoom));
    kv.TamanhoQteLinhas = StrToInt(LeParametro(parametros::Linhas));
    // Only an exact "S" turns a flag on, so "s" or an empty setting leaves it off.
    kv.OpcoesPreview.Preview = LeParametro(parametros::Envio) == sim;
    kv.Acentuacao = LeParametro(parametros::Metodo) == sim ? Transliterate : SemAcento;
    kv.UsaGerenciadorImpr = LeParametro(parametros::Gerenciador) == sim;
    kv.TestarPorta = LeParametro(parametros::Porta) == sim;
    // The model by its name in the settings; any other text keeps the model.
    static const struct {
        const char16_t *nome;
        TModelo modelo;
    } modelos[] = {
        {u"Linha Epson 9 e 24 agulhas/Jato/Laser", Epson},
        {u"Rima / Emília", Rima},
        {u"Linha HP Deskjet/Laser", HP},
        {u"Gráfico - Compatível com Windows", Grafico},
        {u"Modelo Personalizado - (Epson)", Personalizado},
    };
    // Names are compared exactly, and when none matches the model already set is kept.
    for (const auto &m : modelos) {
        if (LeParametro(parametros::Impressora) == QString::fromUtf16(m.nome))
            kv.Impressora = m.modelo;
    }
    kv.FonteTamanhoPadrao = S10cpp;
    kv.TamanhoQteColunas = 80;
}
