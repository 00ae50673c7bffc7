#include "platform/linux/WaylandClipboardWatcher.h"

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

// More than any text worth probing; a copy this large is not read to its end.
constexpr qsizetype kMaxRead = 64 * 1024 * 1024;

// Both names of the protocol carry the same messages under the same numbers; only the
// interfaces differ, so one implementation serves both.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE == ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_DESTROY == ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_DESTROY == ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_OFFER_V1_RECEIVE == ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE);
static_assert(EXT_DATA_CONTROL_OFFER_V1_DESTROY == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);

struct Protocol {
    const wl_interface *manager;
    const wl_interface *device;
};

// In order of preference: the standard name, then the older one.
const Protocol kProtocols[] = {
    {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface},
    {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface},
};

// The events of a device and of an offer, as laid out for either name.
struct DeviceListener {
    void (*dataOffer)(void *data, wl_proxy *device, wl_proxy *offer);
    void (*selection)(void *data, wl_proxy *device, wl_proxy *offer);
    void (*finished)(void *data, wl_proxy *device);
    void (*primarySelection)(void *data, wl_proxy *device, wl_proxy *offer);
};
static_assert(sizeof(DeviceListener) == sizeof(zwlr_data_control_device_v1_listener));
static_assert(sizeof(DeviceListener) == sizeof(ext_data_control_device_v1_listener));

struct OfferListener {
    void (*offer)(void *data, wl_proxy *offer, const char *mimeType);
};
static_assert(sizeof(OfferListener) == sizeof(zwlr_data_control_offer_v1_listener));

void addListener(wl_proxy *proxy, const void *listener, void *data)
{
    wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<void *>(listener)), data);
}

void destroyWith(wl_proxy *proxy, uint32_t opcode)
{
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

// Not a socket handed to this process (WAYLAND_SOCKET): that one belongs to Qt.
wl_display *connectToCompositor()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return nullptr;
    return wl_display_connect(nullptr);
}

// The seat and the data-control manager the compositor offers, as its registry lists them.
class Globals {
public:
    explicit Globals(wl_display *display) : m_registry(wl_display_get_registry(display))
    {
        static const wl_registry_listener listener{&Globals::global, [](void *, wl_registry *, uint32_t) {}};
        wl_registry_add_listener(m_registry, &listener, this);
    }
    ~Globals() { wl_registry_destroy(m_registry); }
    Globals(const Globals &) = delete;
    Globals &operator=(const Globals &) = delete;

    bool complete() const { return m_seat && m_protocol; }
    const Protocol &protocol() const { return *m_protocol; }
    wl_proxy *bindSeat() const
    {
        return static_cast<wl_proxy *>(wl_registry_bind(m_registry, m_seat, &wl_seat_interface, 1));
    }
    // Version 1 is all the watcher needs: the second only adds the primary selection.
    wl_proxy *bindManager() const
    {
        return static_cast<wl_proxy *>(wl_registry_bind(m_registry, m_manager, m_protocol->manager, 1));
    }

private:
    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
    {
        auto *self = static_cast<Globals *>(data);
        if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0)
            self->m_seat = name;
        for (const Protocol &protocol : kProtocols) {
            if (std::strcmp(interface, protocol.manager->name) == 0
                && (!self->m_protocol || &protocol < self->m_protocol)) {
                self->m_manager = name;
                self->m_protocol = &protocol;
            }
        }
    }

    wl_registry *m_registry;
    uint32_t m_seat = 0;
    uint32_t m_manager = 0;
    const Protocol *m_protocol = nullptr;
};

} // namespace

// The thread's side: the Wayland connection and the copy being read.
class WaylandClipboardWatcher::Connection {
public:
    Connection(WaylandClipboardWatcher &watcher, std::chrono::milliseconds readLimit)
        : m_watcher(watcher), m_readLimit(readLimit), m_stop(eventfd(0, EFD_CLOEXEC))
    {
    }
    ~Connection() { ::close(m_stop); }

    void stop()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_stop, &one, sizeof one);
    }

    void run()
    {
        m_display = connectToCompositor();
        if (!m_display)
            return;
        watch();
        m_introduced.reset();
        m_newest.reset();
        if (m_device)
            destroyWith(m_device, ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY);
        if (m_manager)
            destroyWith(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
        if (m_seat)
            wl_proxy_destroy(m_seat);
        wl_display_disconnect(m_display);
    }

private:
    struct Offer {
        explicit Offer(wl_proxy *proxy) : proxy(proxy) {}
        ~Offer() { destroyWith(proxy, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY); }
        Offer(const Offer &) = delete;
        Offer &operator=(const Offer &) = delete;
        wl_proxy *proxy;
        QStringList formats;
    };

    // One copy, asked piece by piece on this thread.
    class Reader : public ClipboardOffer {
    public:
        Reader(Connection &connection, const Offer &offer)
            : m_connection(connection), m_offer(offer), m_deadline(Clock::now() + connection.m_readLimit)
        {
        }
        bool failed() const { return m_failed; }
        quint64 ownership() const override
        {
            // A newer copy may have come in while this one was read.
            if (!m_connection.pump(Clock::now()))
                m_failed = true;
            return m_connection.m_copies;
        }
        QStringList formats() const override { return m_offer.formats; }
        QByteArray data(const QString &format) const override
        {
            std::optional<QByteArray> bytes;
            if (!m_failed)
                bytes = m_connection.receive(m_offer, format, m_deadline);
            m_failed = m_failed || !bytes;
            return bytes.value_or(QByteArray());
        }
        QString text() const override { return QString::fromUtf8(data(textFormat())); }

    private:
        QString textFormat() const
        {
            for (const QString preferred : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}) {
                if (m_offer.formats.contains(preferred))
                    return preferred;
            }
            for (const QString &format : m_offer.formats) {
                if (format.startsWith(u"text/plain"))
                    return format;
            }
            return {};
        }

        Connection &m_connection;
        const Offer &m_offer;
        const Clock::time_point m_deadline;
        mutable bool m_failed = false;
    };

    void watch()
    {
        Globals globals(m_display);
        if (!roundtrip() || !globals.complete())
            return;
        m_seat = globals.bindSeat();
        m_manager = globals.bindManager();
        m_device = wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                          globals.protocol().device, wl_proxy_get_version(m_manager), 0, nullptr,
                                          m_seat);
        static const DeviceListener deviceListener{&Connection::dataOffer, &Connection::selection,
                                                   &Connection::finished, &Connection::primarySelection};
        addListener(m_device, &deviceListener, this);
        // What the device tells on being made is the clipboard as it was, not a copy.
        if (!roundtrip())
            return;
        m_newest.reset();
        m_watcher.m_watching = true;
        for (;;) {
            if (m_newest)
                read(std::move(m_newest));
            else if (!pump(std::nullopt))
                break;
        }
        m_watcher.m_watching = false;
    }

    void read(std::unique_ptr<Offer> offer)
    {
        Reader reader(*this, *offer);
        const ClipboardContent content = readClipboard(reader);
        // Given up, or overtaken by a newer copy: the newer one is read next.
        if (reader.failed() || content.ownership != m_copies)
            return;
        m_watcher.publish(content);
    }

    // The bytes the owner writes for `format`, or nothing when it does not finish before
    // the deadline, sends too much, or a newer copy takes the clipboard meanwhile.
    std::optional<QByteArray> receive(const Offer &offer, const QString &format, Clock::time_point deadline)
    {
        const quint64 copy = m_copies;
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return std::nullopt;
        // Only our end: the owner writes as it likes.
        ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
        wl_proxy_marshal_flags(offer.proxy, ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE, nullptr,
                               wl_proxy_get_version(offer.proxy), 0, format.toUtf8().constData(), pipe[1]);
        // The request holds a copy of the descriptor until it is sent.
        ::close(pipe[1]);
        std::optional<QByteArray> result;
        QByteArray bytes;
        for (;;) {
            bool readable = false;
            // Also an owner that trickles its text byte by byte stops at the deadline.
            if (!pump(deadline, pipe[0], &readable) || m_copies != copy || Clock::now() >= deadline)
                break;
            if (!readable)
                continue;
            char buffer[65536];
            const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
            if (count > 0 && bytes.size() + count <= kMaxRead) {
                bytes.append(buffer, count);
            } else if (count == 0) {
                result = std::move(bytes);
                break;
            } else if (count > 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
        ::close(pipe[0]);
        return result;
    }

    // Handles what the compositor sent, waiting for it until the deadline (none: as long
    // as it takes) or until `fd` can be read. False once the watcher stops or the
    // compositor is gone.
    bool pump(std::optional<Clock::time_point> deadline, int fd = -1, bool *readable = nullptr)
    {
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0)
                return false;
        }
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            return false;
        }
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        pollfd fds[3] = {{wl_display_get_fd(m_display), POLLIN, 0}, {m_stop, POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = ::poll(fds, fd >= 0 ? 3 : 2, timeout);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(m_display) < 0)
                return false;
        } else {
            wl_display_cancel_read(m_display);
        }
        if ((ready < 0 && errno != EINTR) || fds[1].revents)
            return false;
        if (wl_display_dispatch_pending(m_display) < 0)
            return false;
        if (readable)
            *readable = ready > 0 && fd >= 0 && fds[2].revents;
        return !m_finished;
    }

    bool roundtrip()
    {
        bool done = false;
        wl_callback *callback = wl_display_sync(m_display);
        static const wl_callback_listener listener{
            [](void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; }};
        wl_callback_add_listener(callback, &listener, &done);
        while (!done && pump(std::nullopt)) {
        }
        wl_callback_destroy(callback);
        return done;
    }

    // Each offer is introduced just before the event that says what it is for.
    std::unique_ptr<Offer> take(wl_proxy *offer)
    {
        if (offer && m_introduced && m_introduced->proxy == offer)
            return std::move(m_introduced);
        return nullptr;
    }

    static void dataOffer(void *data, wl_proxy *, wl_proxy *offer)
    {
        auto *self = static_cast<Connection *>(data);
        self->m_introduced = std::make_unique<Offer>(offer);
        static const OfferListener listener{[](void *data, wl_proxy *, const char *mimeType) {
            static_cast<Offer *>(data)->formats.append(QString::fromUtf8(mimeType));
        }};
        addListener(offer, &listener, self->m_introduced.get());
    }

    static void selection(void *data, wl_proxy *, wl_proxy *offer)
    {
        auto *self = static_cast<Connection *>(data);
        std::unique_ptr<Offer> copy = self->take(offer);
        // Every selection is a copy of its own, also of the same text; one replaced
        // before it was read is dropped unread.
        ++self->m_copies;
        self->m_newest = std::move(copy);
    }

    static void primarySelection(void *data, wl_proxy *, wl_proxy *offer)
    {
        static_cast<Connection *>(data)->take(offer);
    }

    static void finished(void *data, wl_proxy *) { static_cast<Connection *>(data)->m_finished = true; }

    WaylandClipboardWatcher &m_watcher;
    const std::chrono::milliseconds m_readLimit;
    const int m_stop;
    wl_display *m_display = nullptr;
    wl_proxy *m_seat = nullptr;
    wl_proxy *m_manager = nullptr;
    wl_proxy *m_device = nullptr;
    std::unique_ptr<Offer> m_introduced;
    // The latest copy, not yet read.
    std::unique_ptr<Offer> m_newest;
    // Selections told of so far; a newer one ends the read of an older one.
    quint64 m_copies = 0;
    bool m_finished = false;
};

bool WaylandClipboardWatcher::available()
{
    wl_display *display = connectToCompositor();
    if (!display)
        return false;
    bool complete = false;
    {
        Globals globals(display);
        complete = wl_display_roundtrip(display) >= 0 && globals.complete();
    }
    wl_display_disconnect(display);
    return complete;
}

WaylandClipboardWatcher::WaylandClipboardWatcher(std::chrono::milliseconds readLimit, QObject *parent)
    : ClipboardWatcher(parent), m_connection(std::make_unique<Connection>(*this, readLimit))
{
    m_thread = std::thread([this] { m_connection->run(); });
}

WaylandClipboardWatcher::~WaylandClipboardWatcher()
{
    m_connection->stop();
    m_thread.join();
}

ClipboardContent WaylandClipboardWatcher::current() const
{
    std::lock_guard lock(m_mutex);
    return m_content;
}

void WaylandClipboardWatcher::publish(const ClipboardContent &content)
{
    {
        std::lock_guard lock(m_mutex);
        m_content = content;
    }
    QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
}

} // namespace quorvane
