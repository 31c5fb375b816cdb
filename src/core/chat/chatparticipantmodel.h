// The people in the common chat as a list model: one row each, kept sorted by display name,
// with the status image and the computer name the chat packets go to.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <vector>

#include "core/net/peerconnection.h"

class ChatParticipantModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Participant
    {
        QString name;        // computer name: where the chat packets go
        QString displayName; // the row's text
        int image = 1;       // index into the tree's image list
        QPointer<CPeerConnection> connection; // last heard on, or none (mailslot)
    };

    explicit ChatParticipantModel(QObject* parent = nullptr);

    // Same role numbers as the user tree, so one icon mapping serves both views.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Computer names compare without regard to case, as the network treats them.
    int rowOf(const QString& name) const;
    const Participant* find(const QString& name) const;
    const std::vector<Participant>& participants() const { return m_rows; }

    // Adds a participant, or updates the one of that name: a non-empty display name replaces
    // the text (the row moves to keep the order), the image is set, a given connection kept.
    // True when the row is new.
    bool addOrUpdate(const QString& name, const QString& displayName, int image,
                     CPeerConnection* connection);
    // Updates an existing participant only (as above); false when there is none.
    bool update(const QString& name, const QString& displayName, int image, CPeerConnection* connection);
    // Removes a participant; the removed row in *removed when given.
    bool remove(const QString& name, Participant* removed = nullptr);
    void clear();

private:
    size_t sortedRow(const QString& text) const;
    void place(Participant p);

    std::vector<Participant> m_rows;
};
