// The name of the channel on which the running messenger listens, computed the same way by the
// messenger and by the update program (which compiles this file in but links nothing else of
// Quillmere):
//   <runtime dir>/QuillmereApp-<user>[-<12 hex digits of SHA-1 of the home's absolute path>]
// <runtime dir> is QStandardPaths::RuntimeLocation ($XDG_RUNTIME_DIR on a desktop, a directory
// only the user can enter; never the temporary directory, which is where Qt would put a bare
// name). On Windows the name has no directory (a named pipe).
#pragma once

#include <QString>

class InstanceChannel
{
public:
    // userName: as the messenger sees it (at most 15 characters); home: QUILLMERE_HOME or empty.
    static QString name(const QString& userName, const QString& home);
};
