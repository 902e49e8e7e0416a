// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ContentHash.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace {
constexpr qsizetype kBlock = qsizetype(64) << 10;
constexpr size_t kSeed = 0x9e3779b97f4a7c15ULL & size_t(-1);

quint64 Mix(quint64 state, quint64 value)
{
    // Order matters: the blocks are chained, not summed.
    state ^= value + 0x9e3779b97f4a7c15ULL + (state << 6) + (state >> 2);
    return state * 0xff51afd7ed558ccdULL;
}
} // namespace

TContentHash::TContentHash() : FState(0x6a09e667f3bcc908ULL) {}
TContentHash::~TContentHash() = default;

void TContentHash::AddBlock(const char *block)
{
    FState = Mix(FState, quint64(qHashBits(block, size_t(kBlock), kSeed)));
}

void TContentHash::Add(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    FSize += size;
    if (FTailSize > 0) {
        const qsizetype take = std::min(size, kBlock - FTailSize);
        std::memcpy(FTail.get() + FTailSize, data, size_t(take));
        FTailSize += take;
        data += take;
        size -= take;
        if (FTailSize < kBlock)
            return;
        AddBlock(FTail.get());
        FTailSize = 0;
    }
    // Whole blocks straight from the caller's bytes.
    for (; size >= kBlock; data += kBlock, size -= kBlock)
        AddBlock(data);
    if (size > 0) {
        if (!FTail)
            FTail.reset(new char[size_t(kBlock)]);
        std::memcpy(FTail.get(), data, size_t(size));
        FTailSize = size;
    }
}

quint64 TContentHash::Value() const
{
    quint64 state = FState;
    if (FTailSize > 0)
        state = Mix(state, quint64(qHashBits(FTail.get(), size_t(FTailSize), kSeed)));
    return Mix(state, quint64(FSize));
}

bool HashFileContent(const QString &path, quint64 &hash, qint64 &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    TContentHash content;
    QByteArray buffer(qsizetype(4) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        content.Add(buffer.constData(), got);
    }
    hash = content.Value();
    size = content.Size();
    return true;
}
