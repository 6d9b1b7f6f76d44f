/*
 * Wraps a POSIX rwlock whose kind attribute (a glibc extension) makes it prefer writers. lock and
 * unlock map to the write lock, the shared pair to the read lock, and pthread_rwlock_unlock
 * releases either kind.
 */
#include "varo_search/writer_first_lock.hpp"

namespace varo_ui::search::provider {

WriterFirstLock::WriterFirstLock() noexcept
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // With this kind, new readers wait behind a waiting writer, so a thread must not take the read
    // lock again while holding it.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

WriterFirstLock::~WriterFirstLock() { pthread_rwlock_destroy(&lock_); }

void WriterFirstLock::lock() noexcept { pthread_rwlock_wrlock(&lock_); }

void WriterFirstLock::unlock() noexcept { pthread_rwlock_unlock(&lock_); }

void WriterFirstLock::lock_shared() noexcept { pthread_rwlock_rdlock(&lock_); }

void WriterFirstLock::unlock_shared() noexcept { pthread_rwlock_unlock(&lock_); }

} // namespace varo_ui::search::provider
