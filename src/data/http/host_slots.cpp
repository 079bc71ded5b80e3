#include "http/host_slots.h"

#include <QCoroSignal>
#include <algorithm>

namespace tarnwick {

// A place in the line for one host: settled once it is the request's turn, or once the request
// or the whole line gave up.
class SlotTicket : public QObject {
    Q_OBJECT
public:
    bool granted = false;

Q_SIGNALS:
    void settled();
};

namespace {
void settleLater(SlotTicket* ticket) {
    // Queued: the waiter resumes from the event loop, not inside whoever settled it.
    QMetaObject::invokeMethod(
        ticket, [ticket] { Q_EMIT ticket->settled(); }, Qt::QueuedConnection);
}
}  // namespace

HostSlots::HostSlots(int perHost, QObject* parent)
    : QObject(parent), _perHost(std::max(1, perHost)) {}

HostSlots::~HostSlots() {
    for (Line& line : _lines)
        for (const std::shared_ptr<SlotTicket>& ticket : line.waiting) settleLater(ticket.get());
}

QCoro::Task<bool> HostSlots::take(QString host, std::shared_ptr<CancelToken> cancel) {
    if (cancel && cancel->isCancelled()) co_return false;
    Line& line = _lines[host];
    if (line.inFlight < _perHost && line.waiting.empty()) {
        ++line.inFlight;
        co_return true;
    }
    const auto ticket = std::make_shared<SlotTicket>();
    line.waiting.push_back(ticket);
    if (cancel)
        connect(cancel.get(), &CancelToken::cancelled, ticket.get(),
                [t = ticket.get()] { settleLater(t); });
    const QPointer<HostSlots> self(this);
    co_await qCoro(ticket.get(), &SlotTicket::settled);
    if (ticket->granted) co_return true;
    if (self) {
        // Turned away by the cancel: out of the line.
        auto& waiting = self->_lines[host].waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), ticket), waiting.end());
    }
    co_return false;
}

void HostSlots::give(const QString& host) {
    const auto found = _lines.find(host);
    if (found == _lines.end()) return;
    Line& line = *found;
    if (!line.waiting.empty()) {
        // The slot passes straight to the next in line.
        const std::shared_ptr<SlotTicket> next = line.waiting.front();
        line.waiting.pop_front();
        next->granted = true;
        settleLater(next.get());
        return;
    }
    if (--line.inFlight <= 0) _lines.erase(found);
}

SlotLease::SlotLease(HostSlots* slots, QString host) : _slots(slots), _host(std::move(host)) {}

SlotLease::~SlotLease() {
    if (_slots) _slots->give(_host);
}

}  // namespace tarnwick

#include "host_slots.moc"
