#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>

#include "provider_container.h"

namespace tarnwick {

// The server's configuration texts, fetched once per process on first read. An empty map means
// nothing has arrived (yet, or at all).
class SystemConfig : public QObject {
    Q_OBJECT
public:
    explicit SystemConfig(ProviderContainer& container);

    const QMap<QString, QString>& state() const { return _state; }
    QString value(const QString& key) const { return _state.value(key); }
    // Asks again when nothing has arrived and no request is under way (an earlier one failed).
    void refetchIfEmpty();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> fetch();

    ProviderContainer& _container;
    QMap<QString, QString> _state;
    bool _fetching = false;
};

extern const Provider<SystemConfig> systemConfigProvider;

}  // namespace tarnwick
