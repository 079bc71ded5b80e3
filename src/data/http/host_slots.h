#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>

#include "http/http_types.h"

namespace tarnwick {

class SlotTicket;

// At most `perHost` requests in flight to each host, the rest waiting in the order they came.
// The network layer keeps a line of its own past six connections a host, but a request waiting
// there has already started its clock: one that waits here starts it only when it goes out.
class HostSlots : public QObject {
    Q_OBJECT
public:
    explicit HostSlots(int perHost, QObject* parent = nullptr);
    // Every waiting request is turned away.
    ~HostSlots() override;
    HostSlots(const HostSlots&) = delete;
    HostSlots& operator=(const HostSlots&) = delete;

    // Waits for a free slot on `host`: true once the caller holds it (and must give it back),
    // false when `cancel` fired first or the slots went away meanwhile.
    QCoro::Task<bool> take(QString host, std::shared_ptr<CancelToken> cancel);
    void give(const QString& host);

private:
    struct Line {
        int inFlight = 0;
        std::deque<std::shared_ptr<SlotTicket>> waiting;
    };
    const int _perHost;
    QHash<QString, Line> _lines;
};

// Gives a slot back when it goes, unless the slots went first.
class SlotLease {
public:
    SlotLease(HostSlots* slots, QString host);
    ~SlotLease();
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

private:
    QPointer<HostSlots> _slots;
    QString _host;
};

}  // namespace tarnwick
