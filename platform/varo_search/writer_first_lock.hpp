#pragma once

#include <pthread.h>

namespace varo_ui::search::provider {

// A reader-writer lock that lets a waiting writer in before new readers, so
// a thread that searches without pause never holds an update back. Meets
// the standard SharedMutex requirements (std::unique_lock, std::shared_lock).
class WriterFirstLock {
public:
    WriterFirstLock() noexcept;
    WriterFirstLock(const WriterFirstLock&) = delete;
    WriterFirstLock& operator=(const WriterFirstLock&) = delete;
    ~WriterFirstLock();

    void lock() noexcept;
    void unlock() noexcept;
    void lock_shared() noexcept;
    void unlock_shared() noexcept;

private:
    pthread_rwlock_t lock_;
};

} // namespace varo_ui::search::provider
