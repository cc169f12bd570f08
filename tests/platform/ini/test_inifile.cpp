/*
 * Tests IniFile on files in a fresh temporary folder: how it reads values (case, blanks, quotes,
 * repeated sections) and how writing one key leaves every other line of the file as it was. Each
 * test writes its input bytes with put, acts through IniFile, then checks the raw bytes with bytes
 * and the values read back. The encodings covered are UTF-8, with and without a BOM, and
 * Windows-1252. On Linux two guards lower the file size limit and drop root's file rights, to test
 * a full disk and a locked folder.
 */
#include "platform/ini/ini_file.h"
#include "platform/text/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using platform::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void reads_data();
    void reads();
    void sectionAndValueExist();
    void missingFileGivesDefaults();
    void writeKeepsEveryOtherLine();
    void writeWithoutFinalLineBreak();
    void writeCreatesFile();
    void windows1252ReadAndWrittenBack();
    void utf8WithBomKeepsBom();
    void valueWrittenExactly();
    void lineBreaksInValueWrittenAsBlanks();
    void unwritableFileRaises();
    void fullDiskLeavesFileWhole();
    void writableFileInLockedFolder();

private:
    // The default name is the settings file used by most tests.
    QString path(const QString &name = QStringLiteral("Brimtal.ini")) const { return m_dir->filePath(name); }
    void put(const QByteArray &bytes, const QString &name = QStringLiteral("Brimtal.ini")) const;
    QByteArray bytes(const QString &name = QStringLiteral("Brimtal.ini")) const;

    // init replaces it before every slot. The old QTemporaryDir is destroyed then, removing the
    // previous test's folder, so each test starts with an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes the bytes unchanged, with no encoding or line-break conversion, so each test controls the
// exact file content. WriteOnly also truncates an existing file.
void TestIniFile::put(const QByteArray &content, const QString &name) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestIniFile::bytes(const QString &name) const
{
    QFile file(path(name));
    // A missing file reads as a marker, so tests can tell no file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Covers a comment, a key before any section, blanks around keys and values, an '=' inside a
// value, quote cases, tabs, a line without '=', and a second copy of a section in other case.
static const QByteArray Sample = "; configuracao do sistema\n"
                                 "orfa=fora de secao\n"
                                 "[Inicio]\n"
                                 "Base_Dados=/dados/factoring.fdb\n"
                                 "[Parametros do Sistema]\n"
                                 "  cbSisCobranca =S \n"
                                 "FocoCheque=N\n"
                                 "Formula = a=b\n"
                                 "Vazio=\n"
                                 "Base=\"/dados/f.fdb\"\n"
                                 "Simples = ' S '\n"
                                 "Meia=\"S\n"
                                 "Mistas=\"S'\n"
                                 "Duas=\"\"S\"\"\n"
                                 "Aspa=\"\n"
                                 "Tab=\tN\t\n"
                                 "sem sinal de igual\n"
                                 "[parametros do sistema]\n"
                                 "FocoCheque=S\n"
                                 "Zoom=100\n";

void TestIniFile::reads_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Inicio" << "Base_Dados" << "/dados/factoring.fdb";
    QTest::newRow("section and key without case") << "INICIO" << "base_dados" << "/dados/factoring.fdb";
    QTest::newRow("key and value trimmed") << "parametros do sistema" << "CBSISCOBRANCA" << "S";
    QTest::newRow("value after the first =") << "Parametros do Sistema" << "Formula" << "a=b";
    QTest::newRow("double quotes removed") << "Parametros do Sistema" << "Base" << "/dados/f.fdb";
    // Only one matching pair of outer quotes is removed after trimming, and the blanks inside it
    // are kept. An unmatched or mixed pair stays as written.
    QTest::newRow("single quotes removed, inner blanks kept") << "Parametros do Sistema" << "Simples" << " S ";
    QTest::newRow("unmatched quote kept") << "Parametros do Sistema" << "Meia" << "\"S";
    QTest::newRow("mixed quotes kept") << "Parametros do Sistema" << "Mistas" << "\"S'";
    QTest::newRow("one pair only") << "Parametros do Sistema" << "Duas" << "\"S\"";
    QTest::newRow("a lone quote") << "Parametros do Sistema" << "Aspa" << "\"";
    QTest::newRow("tabs trimmed") << "Parametros do Sistema" << "Tab" << "N";
    QTest::newRow("empty value") << "Parametros do Sistema" << "Vazio" << "";
    // Only the first copy of a section is read, so FocoCheque is N, and Zoom, found only in the
    // second copy, reads as missing.
    QTest::newRow("first section wins") << "Parametros do Sistema" << "FocoCheque" << "N";
    QTest::newRow("key only in a later copy of the section") << "Parametros do Sistema" << "Zoom" << "<default>";
    QTest::newRow("missing key") << "Parametros do Sistema" << "Linhas" << "<default>";
    QTest::newRow("missing section") << "Outra" << "Base_Dados" << "<default>";
    QTest::newRow("line before any section") << "" << "orfa" << "<default>";
    QTest::newRow("line without =") << "Parametros do Sistema" << "sem sinal de igual" << "<default>";
}

void TestIniFile::reads()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    put(Sample);
    // Each row reads through a new IniFile.
    QCOMPARE(IniFile(path()).ReadString(section, key, "<default>"), expected);
}

void TestIniFile::sectionAndValueExist()
{
    put(Sample);
    const IniFile ini(path());
    QVERIFY(ini.SectionExists("inicio"));
    QVERIFY(!ini.SectionExists("Outra"));
    // ValueExists is true for a key whose value is empty.
    QVERIFY(ini.ValueExists("PARAMETROS DO SISTEMA", "vazio"));
    QVERIFY(!ini.ValueExists("Parametros do Sistema", "Linhas"));
}

void TestIniFile::missingFileGivesDefaults()
{
    // Reading from a missing file gives the defaults and does not create it.
    const IniFile ini(path());
    QCOMPARE(ini.ReadString("Inicio", "Base_Dados", ""), QString(""));
    QCOMPARE(ini.ReadString("Parametros do Sistema", "cbSisCobranca", "N"), QString("N"));
    QVERIFY(!ini.SectionExists("Inicio"));
    QVERIFY(!QFile::exists(path()));
}

void TestIniFile::writeKeepsEveryOtherLine()
{
    put("; comentario\r\n"
        "[Inicio]\r\n"
        "USER_NAME=sysdba\r\n"
        "\r\n"
        "[Parametros do Sistema]\r\n"
        "; chave da tela de entrada\r\n"
        "  focoCheque = N\r\n"
        "Envio=S\r\n"
        "\r\n"
        "[Impressao]\r\n"
        "Porta=LPT1\r\n");
    IniFile ini(path());
    // The key is found despite different case and blanks. Its name and leading blanks are kept,
    // and only the text after '=' is replaced, which drops the blank before the old value: "
    // focoCheque =S".
    ini.WriteString("parametros do sistema", "FocoCheque", "S");
    // A new key goes after the section's last key line, before the blank line that ends the
    // section.
    ini.WriteString("Inicio", "PASSWORD", "segredo");
    ini.WriteString("Parametros do Sistema", "TIP_ENT_TITULOS", "P");
    // A missing section is added at the end of the file, with the file's own line breaks.
    ini.WriteString("Nova Secao", "Chave", "1");
    QCOMPARE(bytes(),
             QByteArray("; comentario\r\n"
                        "[Inicio]\r\n"
                        "USER_NAME=sysdba\r\n"
                        "PASSWORD=segredo\r\n"
                        "\r\n"
                        "[Parametros do Sistema]\r\n"
                        "; chave da tela de entrada\r\n"
                        "  focoCheque =S\r\n"
                        "Envio=S\r\n"
                        "TIP_ENT_TITULOS=P\r\n"
                        "\r\n"
                        "[Impressao]\r\n"
                        "Porta=LPT1\r\n"
                        "[Nova Secao]\r\n"
                        "Chave=1\r\n"));
    QCOMPARE(ini.ReadString("Parametros do Sistema", "FocoCheque", ""), QString("S"));
    QCOMPARE(ini.ReadString("Nova Secao", "Chave", ""), QString("1"));
}

void TestIniFile::writeWithoutFinalLineBreak()
{
    // The last line has no line break; the writer adds one before its new line, and new lines use
    // the file's break (LF here, CRLF in the test above).
    put("[Inicio]\nBase_Dados=x");
    IniFile ini(path());
    ini.WriteString("Inicio", "USER_NAME", "sysdba");
    QCOMPARE(bytes(), QByteArray("[Inicio]\nBase_Dados=x\nUSER_NAME=sysdba\n"));
    ini.WriteString("Parametros do Sistema", "Zoom", "100");
    QCOMPARE(bytes(), QByteArray("[Inicio]\nBase_Dados=x\nUSER_NAME=sysdba\n[Parametros do Sistema]\nZoom=100\n"));
}

void TestIniFile::writeCreatesFile()
{
    IniFile ini(path());
    ini.WriteString("Parametros do Sistema", "FocoCheque", "S");
    ini.WriteString("Parametros do Sistema", "Impressora", "Gráfico");
    // A new file is written as UTF-8 without a BOM.
    QCOMPARE(bytes(), QByteArray("[Parametros do Sistema]\nFocoCheque=S\nImpressora=Gr\xC3\xA1" "fico\n"));
    QCOMPARE(ini.ReadString("Parametros do Sistema", "Impressora", ""), QString("Gráfico"));
}

void TestIniFile::windows1252ReadAndWrittenBack()
{
    const QByteArray original = "; op\xE7\xF5" "es\r\n"
                                "[Parametros do Sistema]\r\n"
                                "Impressora=Gr\xE1" "fico - Compat\xEDvel com Windows\r\n"
                                "Aspas=\x93" "ok\x94 \x80\r\n";
    put(original);
    IniFile ini(path());
    QCOMPARE(ini.ReadString("Parametros do Sistema", "Impressora", ""),
             QString("Gráfico - Compatível com Windows"));
    QCOMPARE(ini.ReadString("Parametros do Sistema", "Aspas", ""), QString("“ok” €"));

    // New text is written in the file's own encoding, and a character it cannot hold is written as
    // '?'. The lines already there, the comment included, keep their bytes.
    ini.WriteString("Parametros do Sistema", "Metodo", "Acentuação");
    ini.WriteString("Parametros do Sistema", "Fora", "ő");
    QCOMPARE(bytes(), original + "Metodo=Acentua\xE7\xE3o\r\n" "Fora=?\r\n");
    QCOMPARE(ini.ReadString("Parametros do Sistema", "Impressora", ""),
             QString("Gráfico - Compatível com Windows"));
}

void TestIniFile::utf8WithBomKeepsBom()
{
    put("\xEF\xBB\xBF[Inicio]\nNome=Jo\xC3\xA3o\n");
    IniFile ini(path());
    QCOMPARE(ini.ReadString("Inicio", "Nome", ""), QString("João"));
    ini.WriteString("Inicio", "Nome", "José");
    // Writing keeps the BOM at the start of the file.
    QCOMPARE(bytes(), QByteArray("\xEF\xBB\xBF[Inicio]\nNome=Jos\xC3\xA9\n"));
}

// Written as given; read as Windows reads it.
void TestIniFile::valueWrittenExactly()
{
    IniFile ini(path());
    // The value is written with its blanks and quotes. Reading trims it and removes one pair of
    // quotes, so S comes back. An empty value is read as empty, not as the default.
    ini.WriteString("Parametros do Sistema", "cbSisCobranca", " 'S' ");
    QCOMPARE(bytes(), QByteArray("[Parametros do Sistema]\ncbSisCobranca= 'S' \n"));
    QCOMPARE(ini.ReadString("Parametros do Sistema", "cbSisCobranca", "N"), QString("S"));
    ini.WriteString("Parametros do Sistema", "cbSisCobranca", "");
    QCOMPARE(ini.ReadString("Parametros do Sistema", "cbSisCobranca", "N"), QString(""));
}

void TestIniFile::lineBreaksInValueWrittenAsBlanks()
{
    IniFile ini(path());
    // CR and LF each become one blank, so "\r\n" gives two blanks and the text cannot start a new
    // section or key line.
    ini.WriteString("Inicio", "USER_NAME", "a\r\n[Inicio]\nPASSWORD=x");
    QCOMPARE(ini.ReadString("Inicio", "USER_NAME", ""), QString("a  [Inicio] PASSWORD=x"));
    QVERIFY(!ini.ValueExists("Inicio", "PASSWORD"));
}

void TestIniFile::unwritableFileRaises()
{
    // Missing parent folders are not created; the write fails with an Error naming the path.
    const QString target = m_dir->filePath("sem/pasta/Brimtal.ini");
    IniFile ini(target);
    try {
        ini.WriteString("Inicio", "USER_NAME", "sysdba");
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        QCOMPARE(e.message(), "Unable to write to " + target);
    }
}

#if defined(Q_OS_LINUX)
namespace {

// Files may grow only up to `limit` bytes while it lives: a full disk for
// this process (the write fails instead of the signal ending the test).
class DiskFull {
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with an error rather than end the
    // process. Only the soft limit is lowered; the old limits are saved and restored by the
    // destructor.
    explicit DiskFull(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~DiskFull() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// Acts as an ordinary user while it lives (root passes every folder's
// permissions).
class OrdinaryUser {
public:
    // Only when the process runs as root, it changes just the file-system user and group ids, so
    // folder permissions apply to the file calls. The destructor gives root back.
    OrdinaryUser()
    {
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~OrdinaryUser()
    {
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
    }
};

} // namespace
#endif

// The disk fills up while the new text is written: the file keeps its old
// text and no temporary file is left behind.
void TestIniFile::fullDiskLeavesFileWhole()
{
#if defined(Q_OS_LINUX)
    const QByteArray original = "[Parametros do Sistema]\nFocoCheque=N\n";
    put(original);
    IniFile ini(path());
    {
        // The limit allows only 4 bytes past the old size, less than the new line needs.
        DiskFull full(original.size() + 4);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ini.WriteString("Parametros do Sistema", "Impressora", "Gráfico"));
    }
    QCOMPARE(bytes(), original);
    // Only the settings file is left: no temporary copy.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Brimtal.ini"});
#else
    QSKIP("file size limits are a Linux test device");
#endif
}

// A common install: the program folder belongs to the administrator and the
// settings file was made writable for the users. The file is written in
// place, and still never half-written on a full disk.
void TestIniFile::writableFileInLockedFolder()
{
#if defined(Q_OS_LINUX)
    QVERIFY(QDir(m_dir->path()).mkdir("programa"));
    const QString name = "programa/Brimtal.ini";
    const QByteArray original = "[Inicio]\r\nBase_Dados=/dados/f.fdb\r\n[Parametros do Sistema]\r\nFocoCheque=N\r\n";
    put(original, name);
    const QString folder = m_dir->filePath("programa");
    // Others may enter the temporary folder. The program folder has no write bit for anyone, while
    // the file itself is writable by all.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                             | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                          | QFile::ReadOther | QFile::WriteOther);
    {
        OrdinaryUser user;
        // If a file can still be created in the folder, the lock cannot be tested here; the probe
        // is removed and the test skipped.
        QFile probe(folder + "/sonda");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("the folder cannot be locked here");
        }
        IniFile ini(path(name));
        ini.WriteString("Parametros do Sistema", "FocoCheque", "S");
        ini.WriteString("Parametros do Sistema", "TIP_ENT_TITULOS", "P");
        // No file can be created in the folder, so the writes go into the existing file.
        QCOMPARE(bytes(name), QByteArray("[Inicio]\r\nBase_Dados=/dados/f.fdb\r\n[Parametros do Sistema]\r\n"
                                         "FocoCheque=S\r\nTIP_ENT_TITULOS=P\r\n"));
        // Shorter: cut to its new size.
        ini.WriteString("Inicio", "Base_Dados", "/f.fdb");
        const QByteArray shorter = "[Inicio]\r\nBase_Dados=/f.fdb\r\n[Parametros do Sistema]\r\n"
                                   "FocoCheque=S\r\nTIP_ENT_TITULOS=P\r\n";
        QCOMPARE(bytes(name), shorter);
        {
            // The same limit as in the full-disk test, applied to the shorter file, which must
            // keep its text.
            DiskFull full(shorter.size() + 4);
            QVERIFY_THROWS_EXCEPTION(platform::Error, ini.WriteString("Parametros do Sistema", "Impressora", "Rima"));
        }
        QCOMPARE(bytes(name), shorter);
        QCOMPARE(ini.ReadString("Parametros do Sistema", "FocoCheque", ""), QString("S"));
    }
    // No extra file is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Brimtal.ini"});
    // Gives the owner write access back, so the temporary folder can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#else
    QSKIP("folder permissions are tested on Linux");
#endif
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
