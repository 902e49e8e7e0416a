// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hash of a file's content, taken while its bytes pass on their way to or
// from the disk, so that it costs no pass of its own. The bytes are hashed
// in blocks of a fixed size counted from the start of the content, so the
// value depends on the bytes alone and never on how they were handed over.
// Not a cryptographic hash: it tells a file that only had its times set
// from one whose content changed.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <memory>

class TContentHash {
public:
    TContentHash();
    ~TContentHash();
    TContentHash(const TContentHash &) = delete;
    TContentHash &operator=(const TContentHash &) = delete;

    // The next bytes of the content.
    void Add(const char *data, qsizetype size);
    void Add(QByteArrayView bytes) { Add(bytes.data(), bytes.size()); }
    // The hash of every byte added so far, and their number.
    quint64 Value() const;
    qint64 Size() const { return FSize; }

private:
    void AddBlock(const char *block);

    std::unique_ptr<char[]> FTail;   // the start of a block not yet complete
    qsizetype FTailSize = 0;
    quint64 FState;
    qint64 FSize = 0;
};

// Hashes the whole file at path (read in large blocks); false when it cannot
// be read.
bool HashFileContent(const QString &path, quint64 &hash, qint64 &size);
