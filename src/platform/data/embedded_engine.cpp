#include "platform/data/embedded_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace platform {

namespace {

const char *const ConfigText = "# Made by the factoring program. The embedded engine runs as SuperClassic so\n"
                               "# that several programs of this machine can open one database file at once.\n"
                               "ServerMode = SuperClassic\n";

// The installed engine's root folder: where its plugins are.
QString installedEngineRoot()
{
    QStringList candidates;
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << lib.filePath(arch + QStringLiteral("/firebird/3.0"));
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString &c : std::as_const(candidates)) {
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so")))
            return c;
    }
    return QString();
}

// Whether `folder` is a root made for `engineRoot` as this program makes it.
bool rootIsCurrent(const QString &folder, const QString &engineRoot)
{
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::ReadOnly) || conf.readAll() != ConfigText)
        return false;
    const QDir engine(engineRoot);
    for (const QString &name : engine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (name == QLatin1String("firebird.conf"))
            continue;
        const QFileInfo link(folder + u'/' + name);
        if (!link.isSymLink() || link.symLinkTarget() != QFileInfo(engine.filePath(name)).absoluteFilePath())
            return false;
    }
    return true;
}

bool fillRoot(const QString &folder, const QString &engineRoot)
{
    const QDir engine(engineRoot);
    for (const QString &name : engine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (name == QLatin1String("firebird.conf"))
            continue;
        if (!QFile::link(QFileInfo(engine.filePath(name)).absoluteFilePath(), folder + u'/' + name))
            return false;
    }
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return conf.write(ConfigText) == qint64(qstrlen(ConfigText));
}

} // namespace

QString MakeSharedEngineRoot(const QString &engineRoot, const QString &parent)
{
    const QString folder = QDir(parent).filePath(QStringLiteral("firebird-engine"));
    if (rootIsCurrent(folder, engineRoot))
        return folder;
    if (!QDir().mkpath(parent))
        return QString();
    // Built aside and renamed into place, so that programs starting together
    // never see half a folder: the first rename wins, the others reuse it.
    QTemporaryDir building(QDir(parent).filePath(QStringLiteral("firebird-engine.XXXXXX")));
    if (!building.isValid() || !fillRoot(building.path(), engineRoot))
        return QString();
    QFile::setPermissions(building.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (QFileInfo::exists(folder) && !rootIsCurrent(folder, engineRoot)) {
        // Made for an engine since moved or upgraded: put aside and dropped.
        QTemporaryDir stale(QDir(parent).filePath(QStringLiteral("firebird-engine-old.XXXXXX")));
        if (stale.isValid())
            QDir().rename(folder, stale.path() + QStringLiteral("/old"));
    }
    if (QDir().rename(building.path(), folder))
        building.setAutoRemove(false);
    return rootIsCurrent(folder, engineRoot) ? folder : QString();
}

QString PrepareSharedEmbeddedEngine()
{
    const QString chosen = qEnvironmentVariable("FIREBIRD");
    if (!chosen.isEmpty())
        return chosen;
    const QString engineRoot = installedEngineRoot();
    if (engineRoot.isEmpty())
        return QString();
    QString parent = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (parent.isEmpty())
        parent = QDir::tempPath();
    const QString folder = MakeSharedEngineRoot(engineRoot, QDir(parent).filePath(QStringLiteral("factoring")));
    if (!folder.isEmpty())
        qputenv("FIREBIRD", QFile::encodeName(folder));
    return folder;
}

} // namespace platform
