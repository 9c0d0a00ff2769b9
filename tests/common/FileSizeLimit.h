#pragma once

#include <sys/resource.h>

#include <csignal>

// Lowers the file size limit of this process while it lives, so that writing a file beyond
// `bytes` fails midway as on a full disk. SIGXFSZ is ignored meanwhile: the write fails with EFBIG
// instead of ending the process. 0 leaves the limit alone (for tables of cases).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (bytes == 0)
            return;
        m_active = true;
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    bool m_active = false;
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
