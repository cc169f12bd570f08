/*
 * Builds, for each user, a copy of the installed engine's root folder and points FIREBIRD at it.
 * The copy links to the engine's files but carries its own firebird.conf.
 * PrepareSharedEmbeddedEngine finds the installed engine and asks MakeSharedEngineRoot for a root,
 * first under the cache folder and then under PrivateTemporaryFolder. MakeSharedEngineRoot reuses
 * a root that rootIsCurrent accepts, and otherwise builds one aside with fillRoot and renames it
 * into place. The character-set folder goes through intlIsCurrent and fillIntl: modules are copied
 * and the other files linked. Each check walks the same entries its fill makes, so the two pairs
 * must change together.
 */
#include "platform/data/embedded_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// rootIsCurrent compares firebird.conf byte for byte with this text, so any change to it makes
// every existing root stale, and each root is rebuilt at the next start.
const char *const ConfigText = "# Made by the factoring program. The embedded engine runs as SuperClassic so\n"
                               "# that several programs of this machine can open one database file at once.\n"
                               "# The character-set module is a copy: the engine refuses one reached through a link.\n"
                               "ServerMode = SuperClassic\n";

// The engine's folder of character sets: a real folder in the root, its
// module copied (loaded through a link, the engine knows no character set
// but the built-in ones), its configuration linked.
const QLatin1String IntlFolder("intl");

// Only a file ending in ".so" counts as a module, and only modules are copied instead of linked.
bool isModule(const QString &name)
{
    return name.endsWith(QLatin1String(".so"));
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // A file that cannot be opened counts as different, so its root is rebuilt. The size check
    // spares reading two files that cannot match.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

// A copied entry must be a real file with the installed bytes. A linked entry must point at the
// installed file's absolute path, so a link left by a moved or upgraded engine fails.
bool entryIsCurrent(const QString &made, const QString &installed, bool copied)
{
    const QFileInfo info(made);
    if (copied)
        return info.isFile() && !info.isSymLink() && sameBytes(made, installed);
    return info.isSymLink() && info.symLinkTarget() == QFileInfo(installed).absoluteFilePath();
}

bool intlIsCurrent(const QString &folder, const QDir &engineIntl)
{
    // A link in place of the folder fails, since the copied module must be reached without a link.
    // Files in the folder that the engine does not have are not checked.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
        return false;
    for (const QString &name : engineIntl.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System)) {
        if (!entryIsCurrent(folder + u'/' + name, engineIntl.filePath(name), isModule(name)))
            return false;
    }
    return true;
}

bool fillIntl(const QString &folder, const QDir &engineIntl)
{
    // QFile::copy does not overwrite an existing file, which holds here because the folder is new,
    // inside the building folder. Any failed copy or link ends the fill with false.
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : engineIntl.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System)) {
        const QString installed = QFileInfo(engineIntl.filePath(name)).absoluteFilePath();
        const bool ok = isModule(name) ? QFile::copy(installed, folder + u'/' + name)
                                       : QFile::link(installed, folder + u'/' + name);
        if (!ok)
            return false;
    }
    return true;
}

// The installed engine's root folder: where its plugins are.
QString installedEngineRoot()
{
    // Every subfolder of /usr/lib is tried as an architecture folder, such as
    // /usr/lib/x86_64-linux-gnu/firebird/3.0. After those come /usr/lib/firebird/3.0 and
    // /opt/firebird. The first candidate holding plugins/libEngine12.so wins.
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
    // A missing folder fails here, since its configuration cannot be opened.
    if (!conf.open(QIODevice::ReadOnly) || conf.readAll() != ConfigText)
        return false;
    const QDir engine(engineRoot);
    // Every top-level entry of the engine, folders included, must be a link to it, except the
    // engine's own firebird.conf, which this root replaces.
    for (const QString &name : engine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (name == QLatin1String("firebird.conf"))
            continue;
        if (name == IntlFolder) {
            if (!intlIsCurrent(folder + u'/' + name, QDir(engine.filePath(name))))
                return false;
            continue;
        }
        if (!entryIsCurrent(folder + u'/' + name, engine.filePath(name), false))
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
        if (name == IntlFolder) {
            if (!fillIntl(folder + u'/' + name, QDir(engine.filePath(name))))
                return false;
            continue;
        }
        // Folders such as plugins are linked whole, not walked.
        if (!QFile::link(QFileInfo(engine.filePath(name)).absoluteFilePath(), folder + u'/' + name))
            return false;
    }
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // qstrlen leaves out the terminating zero, as the comparison in rootIsCurrent does, so the
    // file holds exactly the text.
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
    // On failure, QTemporaryDir removes the half-built folder when it leaves scope.
    if (!building.isValid() || !fillRoot(building.path(), engineRoot))
        return QString();
    // The built folder gets mode 0755 in place of the owner-only mode a temporary folder is made
    // with.
    QFile::setPermissions(building.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (QFileInfo::exists(folder) && !rootIsCurrent(folder, engineRoot)) {
        // Made for an engine since moved or upgraded: put aside and dropped.
        QTemporaryDir stale(QDir(parent).filePath(QStringLiteral("firebird-engine-old.XXXXXX")));
        // The stale folder moves inside another temporary folder, and both are removed when
        // `stale` leaves scope. If this rename fails, the rename below fails too, because the name
        // is still taken.
        if (stale.isValid())
            QDir().rename(folder, stale.path() + QStringLiteral("/old"));
    }
    // When another program renamed its folder first, this rename fails and `building` is removed.
    // The check below then accepts the winner's folder.
    if (QDir().rename(building.path(), folder))
        building.setAutoRemove(false);
    return rootIsCurrent(folder, engineRoot) ? folder : QString();
}

QString PrepareSharedEmbeddedEngine()
{
    const QString chosen = qEnvironmentVariable("FIREBIRD");
    // A FIREBIRD already set is returned as it is, without checking it.
    if (!chosen.isEmpty())
        return chosen;
    const QString engineRoot = installedEngineRoot();
    if (engineRoot.isEmpty())
        return QString();
    // The user's cache folder, e.g. ~/.cache; empty when there is none.
    QString parent = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QString folder;
    if (!parent.isEmpty())
        folder = MakeSharedEngineRoot(engineRoot, QDir(parent).filePath(QStringLiteral("factoring")));
    // A cache folder that refuses it: a folder of the user's own in the
    // temporary folder, so that programs of this machine still share files.
    if (folder.isEmpty()) {
        const QString own = PrivateTemporaryFolder();
        if (!own.isEmpty())
            folder = MakeSharedEngineRoot(engineRoot, own);
    }
    if (!folder.isEmpty())
        qputenv("FIREBIRD", QFile::encodeName(folder));
    return folder;
}

QString PrivateTemporaryFolder()
{
    // One name for each user id, e.g. uid 1000 gives "factoring-1000" in the temporary folder.
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("factoring-%1").arg(qulonglong(::getuid())));
    // EEXIST is accepted so a folder left by an earlier run is reused. Its owner and mode are
    // checked next, since mkdir's 0700 applies only to a new folder.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Only a real folder of this user, that nobody else may write in.
    struct stat info {};
    // lstat does not follow links, so a link under this name is refused. So is a folder owned by
    // another user or writable by group or others.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QString();
    return folder;
}

} // namespace platform
