#pragma once

#include <QString>

namespace platform {

// Several programs on one machine may open one embedded database file at
// once only when Firebird's engine runs in its SuperClassic (or Classic)
// mode; the engine installed by the system runs as Super, which takes the
// file for one process alone. The mode is read from firebird.conf in the
// engine's root folder, named by the FIREBIRD environment variable.
//
// Prepares a private root folder, per user, that links to the installed
// engine's files and carries its own firebird.conf with
// "ServerMode = SuperClassic", and points FIREBIRD at it. Must run before
// the first connection of the process (the client library reads FIREBIRD
// once). A FIREBIRD already set is kept: whoever set it chose the engine.
// Lock files stay in the engine's default folder, shared by every process
// of the machine, as sharing a file needs.
//
// The folder is made under the user's cache folder; when that refuses it,
// under a folder of the user's own in the temporary folder
// (PrivateTemporaryFolder).
//
// Returns the root folder in use; empty when no installed engine was found
// (connections then go through the client library's own defaults).
QString PrepareSharedEmbeddedEngine();

// "factoring-UID" in the temporary folder, made for this user alone (mode
// 0700); empty when it cannot be made or is not this user's own folder.
QString PrivateTemporaryFolder();

// The root folder made for `engineRoot` (an installed engine's folder)
// inside `parent`: links to its files and a firebird.conf of its own.
// Made once; a folder already there is reused. Empty on failure.
QString MakeSharedEngineRoot(const QString &engineRoot, const QString &parent);

} // namespace platform
