/*
 * Acts as a separate Wayland clipboard owner through the wlr data-control protocol. The
 * constructor binds the first seat and the data-control manager, gets the seat's data device, and
 * lets a QSocketNotifier run pump from the Qt event loop. Each copy call makes a source kept in
 * m_copies. Its send handler logs the request, then either writes the bytes at once or parks the
 * descriptor in m_held until release. The destructor closes parked descriptors before tearing down
 * the Wayland objects.
 */
#include "WaylandCopier.h"

#include "wlr-data-control-unstable-v1-client.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace quorvane::test {

namespace {

const QByteArray kHint = "x-kde-passwordManagerHint";

struct Globals {
    uint32_t seat = 0;
    uint32_t manager = 0;
};

// Keeps the first seat announced and the last data-control manager.
void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = name;
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        globals->manager = name;
}

const wl_registry_listener kRegistryListener{global, [](void *, wl_registry *, uint32_t) {}};

// The copier's own device hears of every copy too; it only lets the offers go.
const zwlr_data_control_device_v1_listener kDeviceListener{
    [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {},
    [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        // Offers that reach the device for the selection or the primary selection are destroyed at
        // once; the copier never reads them.
        if (offer)
            zwlr_data_control_offer_v1_destroy(offer);
    },
    [](void *, zwlr_data_control_device_v1 *) {},
    [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        if (offer)
            zwlr_data_control_offer_v1_destroy(offer);
    },
};

// Writes until every byte is done, or until write returns zero or an error, as when the reader has
// closed; both callers then close the descriptor.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count <= 0)
            break;
        done += count;
    }
}

} // namespace

// Each Copy lives in a unique_ptr, so its address, given to the source listener as data, stays
// fixed while m_copies grows.
struct WaylandCopier::Copy {
    WaylandCopier *copier;
    int number;
    QByteArray text;
    bool secret;
    bool held;
    zwlr_data_control_source_v1 *source;
};

WaylandCopier::WaylandCopier()
{
    // A held copy released after its reader gave up writes into a closed pipe.
    std::signal(SIGPIPE, SIG_IGN);
    // Without a display the copier stays unconnected and creates no notifier.
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return;
    Globals globals;
    wl_registry *registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // The round trip makes the registry announce its globals into globals before they are checked.
    wl_display_roundtrip(m_display);
    if (globals.seat && globals.manager) {
        m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, globals.seat, &wl_seat_interface, 1));
        m_manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, globals.manager, &zwlr_data_control_manager_v1_interface, 1));
        m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
        zwlr_data_control_device_v1_add_listener(m_device, &kDeviceListener, this);
        wl_display_roundtrip(m_display);
    }
    wl_registry_destroy(registry);
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WaylandCopier::pump);
}

WaylandCopier::~WaylandCopier()
{
    // The notifier goes first so pump cannot run on a display that is being torn down.
    m_notifier.reset();
    for (const Held &held : std::as_const(m_held))
        ::close(held.fd);
    if (!m_display)
        return;
    // Sources already cancelled were destroyed by their handler and set to null, so they are
    // skipped here.
    for (const auto &copy : m_copies) {
        if (copy->source)
            zwlr_data_control_source_v1_destroy(copy->source);
    }
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    wl_display_disconnect(m_display);
}

int WaylandCopier::copy(const QByteArray &text, bool secret, bool held)
{
    static const zwlr_data_control_source_v1_listener listener{
        [](void *data, zwlr_data_control_source_v1 *, const char *format, int32_t fd) {
            auto *copy = static_cast<Copy *>(data);
            copy->copier->m_requests.append({copy->number, format});
            // The password-manager marker is answered with the word secret; every other format
            // gets the copy's text.
            const QByteArray bytes = format == kHint ? QByteArray("secret") : copy->text;
            // A held copy keeps the descriptor open, so the reader waits until release writes the
            // bytes and closes it.
            if (copy->held) {
                copy->copier->m_held.append({fd, bytes});
                return;
            }
            writeAll(fd, bytes);
            ::close(fd);
        },
        [](void *data, zwlr_data_control_source_v1 *source) {
            zwlr_data_control_source_v1_destroy(source);
            static_cast<Copy *>(data)->source = nullptr;
        },
    };
    // The number is the copy's index in m_copies, and it is the copy field that asked and requests
    // report.
    const int number = int(m_copies.size());
    auto *source = zwlr_data_control_manager_v1_create_data_source(m_manager);
    m_copies.push_back(std::make_unique<Copy>(Copy{this, number, text, secret, held, source}));
    zwlr_data_control_source_v1_add_listener(source, &listener, m_copies.back().get());
    for (const char *format : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"})
        zwlr_data_control_source_v1_offer(source, format);
    if (secret)
        zwlr_data_control_source_v1_offer(source, kHint.constData());
    zwlr_data_control_device_v1_set_selection(m_device, source);
    // Once this returns, the copy is on the clipboard.
    wl_display_roundtrip(m_display);
    return number;
}

bool WaylandCopier::asked(int copy, const QByteArray &format) const
{
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [&](const Request &request) { return request.copy == copy && request.format == format; });
}

bool WaylandCopier::heldReadersGone() const
{
    // This is true when nothing is held. Poll with a zero timeout checks each pipe without
    // waiting.
    return std::all_of(m_held.begin(), m_held.end(), [](const Held &held) {
        // A pipe whose reading end has closed reports an error to its writer.
        pollfd writer{held.fd, POLLOUT, 0};
        return ::poll(&writer, 1, 0) == 1 && (writer.revents & POLLERR);
    });
}

void WaylandCopier::release()
{
    for (const Held &held : std::as_const(m_held)) {
        writeAll(held.fd, held.bytes);
        ::close(held.fd);
    }
    m_held.clear();
}

void WaylandCopier::pump()
{
    // prepare_read fails while events are queued, so those are dispatched first. Every successful
    // prepare_read must then be followed by either read_events or cancel_read.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
    pollfd socket{wl_display_get_fd(m_display), POLLIN, 0};
    if (::poll(&socket, 1, 0) == 1)
        wl_display_read_events(m_display);
    else
        wl_display_cancel_read(m_display);
    wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
}

} // namespace quorvane::test
