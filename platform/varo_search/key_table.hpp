#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Finds an entry's slot by its key. An open-addressing table whose buckets
// hold the key's hash and a pointer to the entry's record: looking a key
// up reads the table and that one record, nothing else.
namespace varo_ui::search::provider {

using EntrySlot = std::uint32_t;

class KeyTable {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static std::uint64_t hash_key(std::string_view key) noexcept;

    // The bucket holding `key`, or npos.
    std::size_t find(std::uint64_t hash, std::string_view key) const noexcept;
    const char* record_at(std::size_t bucket) const noexcept { return buckets_[bucket].record; }
    EntrySlot slot_at(std::size_t bucket) const noexcept { return buckets_[bucket].slot; }
    // Points the bucket at the entry's new record (its key unchanged).
    void set_record(std::size_t bucket, const char* record) noexcept { buckets_[bucket].record = record; }

    // Adds a key that is not in the table; `record` starts with it.
    void insert(std::uint64_t hash, const char* record, EntrySlot slot);
    void erase(std::size_t bucket) noexcept;

    std::size_t size() const noexcept { return count_; }

private:
    struct Bucket {
        std::uint64_t hash = 0;
        const char* record = nullptr; // null: empty bucket
        EntrySlot slot = 0;
    };

    std::size_t mask() const noexcept { return buckets_.size() - 1; }
    void grow();

    std::vector<Bucket> buckets_;
    std::size_t count_ = 0;
};

} // namespace varo_ui::search::provider
