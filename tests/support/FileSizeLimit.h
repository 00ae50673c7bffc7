#pragma once

#include <csignal>
#include <sys/resource.h>

namespace quorvane::test {

// A disk that fills up: while it lives, no file of this process can grow beyond
// `bytes`; a write past that is cut short and fails (EFBIG), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // False where the system does not let a process limit its file size.
    bool active() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

} // namespace quorvane::test
