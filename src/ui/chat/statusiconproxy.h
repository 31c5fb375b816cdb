// Gives the rows of a model that carries image indexes (the user tree's ImageRole) their icons.
#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <functional>

class StatusIconProxy : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using ImageProvider = std::function<QIcon(int image)>;

    explicit StatusIconProxy(QObject* parent = nullptr);

    void setImageProvider(ImageProvider provider);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Plain coloured marks, for a program that has no pictures of its own loaded.
    static QIcon fallbackImage(int image);

private:
    ImageProvider m_provider;
};
