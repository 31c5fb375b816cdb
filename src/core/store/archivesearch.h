// Finding archived messages by a piece of their text, across all days.
//
// With SQLite's FTS5 and its trigram tokenizer, a full-text index (table MessagesText, external
// content, no positions: it holds no copy of the texts) narrows a search to the messages that
// contain every three-character piece of the searched text; each of those is then checked
// for the whole text. Rows archived after the index was last brought up to date are added to
// it in steps (high-water mark in MessagesTextState), by the search itself when only a few are
// missing and by ArchiveIndexer in the background otherwise; meanwhile a search scans. So
// archiving a message costs nothing extra, and the archive never depends on the index: a file
// taken to a system without FTS5 still archives, and its searches scan. Texts shorter than
// three characters are scanned for too. Both ways find the same messages: those whose text
// contains the searched one, ignoring case.
#pragma once

#include <QList>
#include <QString>

#include "core/store/archivestore.h"

class MessageDatabase;

class ArchiveSearch
{
public:
    enum class Method { Auto, FullText, Scan };

    struct Result
    {
        QList<ArchivedMessage> messages; // newest first
        bool truncated = false;          // more matched than the limit; the newest are kept
        Method method = Method::Scan;    // how they were found
    };

    static constexpr int DefaultLimit = 1000;
    // A search that finds at most this many rows missing from the index adds them itself;
    // with more missing it scans (the background indexer catches up).
    static constexpr qint64 SyncCatchUpRows = 5000;

    // Whether this database can keep the full-text index (creates it when missing).
    static bool hasFullText(MessageDatabase& db);
    // Rows archived and not yet in the index; -1 without full text or on a database error.
    static qint64 indexBacklog(MessageDatabase& db);
    // Adds up to maxRows (all when negative) of the missing rows, in one transaction, and
    // returns how many are still missing afterwards; -1 without full text or on an error. When
    // rows the index knew are gone it starts afresh.
    static qint64 updateIndex(MessageDatabase& db, qint64 maxRows = -1);

    // The messages whose text contains `text` (case ignored), newest first, at most `limit`.
    // An empty text finds nothing. Method::Auto uses the index when it is (nearly) complete.
    static Result search(MessageDatabase& db, const QString& text, int limit = DefaultLimit,
                         Method method = Method::Auto);
};
