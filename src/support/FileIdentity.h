// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file was when this program last read or wrote it: its device,
// inode, size, modification and change times (nanoseconds), and, when the
// bytes passed through the program, a hash of its content. A rename over the
// file gives it a new inode; writing into it moves the change time, which no
// program can set back. Comparing costs one stat, never a read; the content
// is read only to tell a file whose times alone were set (touch) from one
// that changed.
#include <QString>
#include <QtGlobal>

struct TFileIdentity {
    bool exists = false;
    bool regular = false;  // a regular file (not a folder, pipe or device)
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    int mode = 0;          // permission bits (not compared)
    bool hashed = false;   // hash holds the content's TContentHash
    quint64 hash = 0;

    // The identity of the file at path now (a symbolic link is followed).
    static TFileIdentity Of(const QString &path);
    // The same of an open file.
    static TFileIdentity OfHandle(int fd);
    // The same file in the same state (the hash is not compared).
    bool operator==(const TFileIdentity &o) const
    {
        return exists == o.exists && regular == o.regular && device == o.device && inode == o.inode && size == o.size
               && modified == o.modified && changed == o.changed;
    }
    bool operator!=(const TFileIdentity &o) const { return !(*this == o); }
    // The same file as it was here, now at path: the same state, or only its
    // times differ and its content has the hash kept here (which reads it).
    bool SameContent(const TFileIdentity &now, const QString &path) const;
    // The same file (device and inode), size and modification time: what
    // stays when the file is renamed, which sets its change time.
    bool SameAfterRename(const TFileIdentity &o) const
    {
        return exists && o.exists && device == o.device && inode == o.inode && size == o.size
               && modified == o.modified;
    }
};
