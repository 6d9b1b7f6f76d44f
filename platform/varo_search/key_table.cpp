/*
 * A linear-probing table with a power-of-two capacity. find walks from hash & mask to the first
 * empty bucket. insert doubles the capacity to keep at most half the buckets full. erase shifts
 * later members of the probe run back, so find can always stop at the first empty bucket.
 */
#include "varo_search/key_table.hpp"

#include <functional>
#include <utility>

#include "varo_search/entry_record.hpp"

namespace varo_ui::search::provider {

std::uint64_t KeyTable::hash_key(std::string_view key) noexcept
{
    return std::hash<std::string_view>{}(key);
}

std::size_t KeyTable::find(std::uint64_t hash, std::string_view key) const noexcept
{
    // With no buckets, mask() would wrap around, so an empty table answers npos directly.
    if (buckets_.empty()) {
        return npos;
    }
    // The walk ends because insert always leaves at least half the buckets empty.
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
        const Bucket& bucket = buckets_[i];
        if (bucket.record == nullptr) {
            return npos;
        }
        if (bucket.hash == hash && record_key(bucket.record) == key) {
            return i;
        }
    }
}

void KeyTable::insert(std::uint64_t hash, const char* record, EntrySlot slot)
{
    // Grows when the new count would pass half the buckets: with 16 buckets, the ninth insert
    // doubles them to 32.
    if ((count_ + 1) * 2 > buckets_.size()) {
        grow();
    }
    std::size_t i = hash & mask();
    while (buckets_[i].record != nullptr) {
        i = (i + 1) & mask();
    }
    buckets_[i] = Bucket{hash, record, slot};
    ++count_;
}

void KeyTable::erase(std::size_t bucket) noexcept
{
    // Backward-shift deletion: later buckets of the same probe run move up,
    // so no tombstones are left behind.
    std::size_t hole = bucket;
    for (std::size_t i = (hole + 1) & mask(); buckets_[i].record != nullptr; i = (i + 1) & mask()) {
        const std::size_t home = buckets_[i].hash & mask();
        // The bucket may move into the hole when its home does not lie
        // cyclically within (hole, i].
        const bool home_after_hole = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!home_after_hole) {
            buckets_[hole] = buckets_[i];
            hole = i;
        }
    }
    // The last bucket moved out of, or the erased one itself, is left empty.
    buckets_[hole] = Bucket{};
    --count_;
}

void KeyTable::grow()
{
    // Starts at 16 and doubles, so the size stays a power of two for mask().
    const std::size_t capacity = buckets_.empty() ? 16 : buckets_.size() * 2;
    std::vector<Bucket> old = std::exchange(buckets_, std::vector<Bucket>(capacity));
    // Reset because the insert calls below count each bucket again.
    count_ = 0;
    for (const Bucket& bucket : old) {
        if (bucket.record != nullptr) {
            insert(bucket.hash, bucket.record, bucket.slot);
        }
    }
}

} // namespace varo_ui::search::provider
