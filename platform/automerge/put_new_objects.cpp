// Filling a map with new objects at keys it does not hold: the keys enter
// the map in one sorted pass (appended, for a map being filled), where
// putting them one by one would insert each in the middle of the map and
// move the keys after it.

#include "automerge/doc_state.hpp"
#include "automerge/document.hpp"
#include "automerge/sort_by_key.hpp"

#include <algorithm>
#include <new>
#include <numeric>
#include <string_view>
#include <vector>

namespace automerge {

using detail::ChangeOp;
using detail::Id;
using detail::Key;
using detail::Object;
using detail::OpList;

namespace {

// The keys' positions in key order; nothing when a key repeats. Keys of up
// to 15 bytes (cell keys) sort as the two words of their inline form.
std::optional<std::vector<std::size_t>> key_order(std::span<const std::string> keys)
{
    std::vector<std::size_t> order(keys.size());
    // Keys of up to 7 bytes (the cells of any sheet up to 99,999 rows by
    // 100 columns) order as one word: their text, padded with zeros, with
    // the length in the last byte. Such words radix-sort.
    const bool all_short = std::all_of(keys.begin(), keys.end(), [](const std::string& k) { return k.size() < 8; });
    if (all_short) {
        struct Word {
            std::uint64_t key;
            std::size_t index;
        };
        std::vector<Word> words;
        words.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            words.push_back({detail::KeyText(keys[i]).high_word() | keys[i].size(), i});
        }
        detail::sort_by_key(words);
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0 && words[i].key == words[i - 1].key) {
                return std::nullopt;
            }
            order[i] = words[i].index;
        }
        return order;
    }
    const bool all_inline = std::all_of(keys.begin(), keys.end(), [](const std::string& k) { return k.size() < 16; });
    if (all_inline) {
        struct Words {
            std::uint64_t high;
            std::uint64_t low;
            std::size_t index;
        };
        std::vector<Words> words;
        words.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const detail::KeyText text(keys[i]);
            words.push_back({text.high_word(), text.low_word(), i});
        }
        std::sort(words.begin(), words.end(), [](const Words& a, const Words& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0 && words[i].high == words[i - 1].high && words[i].low == words[i - 1].low) {
                return std::nullopt;
            }
            order[i] = words[i].index;
        }
        return order;
    }
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    const auto repeat = std::adjacent_find(order.begin(), order.end(),
                                           [&](std::size_t a, std::size_t b) { return keys[a] == keys[b]; });
    if (repeat != order.end()) {
        return std::nullopt;
    }
    return order;
}

// Drops the keys that were entered but hold no op yet (a fill failed).
void drop_unwritten(detail::DocState& s, std::uint32_t map_index, std::span<const std::string> keys)
{
    Object& obj = s.ops.object_at_for_write(map_index);
    for (const std::string& key : keys) {
        if (const OpList* slot = obj.keys.find_for_write(key); slot != nullptr && slot->empty()) {
            obj.keys.erase(key);
        }
    }
}

} // namespace

Status Transaction::put_new_objects(const ObjId& map, std::span<const std::string> keys, ObjType type,
                                    FunctionRef<Status(std::size_t, const ObjHandle&)> fill)
{
    if (!pending_) {
        return Error{ErrorCode::transaction_open, "the transaction has already ended"};
    }
    detail::DocState& s = *doc_->state_;
    const auto internal = s.ops.internal_id(map);
    const std::uint32_t map_index = internal ? s.ops.object_index(*internal) : detail::OpSet::no_object;
    if (map_index == detail::OpSet::no_object) {
        return Error{ErrorCode::invalid_obj_id, "no object with id " + map.to_string()};
    }
    if (s.ops.object_at(map_index).is_seq()) {
        return Error{ErrorCode::invalid_op, "a list is indexed by position, not by key"};
    }
    bool entered = false;
    try {
        const auto order = key_order(keys);
        if (!order) {
            return Error{ErrorCode::invalid_op, "a key is given twice"};
        }
        std::vector<std::string_view> sorted;
        sorted.reserve(keys.size());
        const bool filling = s.ops.object_at(map_index).keys.empty();
        for (const std::size_t i : *order) {
            if (!filling && s.ops.object_at(map_index).keys.find(keys[i]) != nullptr) {
                return Error{ErrorCode::invalid_op, "the map holds the key " + keys[i] + " already"};
            }
            sorted.push_back(keys[i]);
        }
        entered = true;
        // Where each key's ops go, in the keys' own order, when the map was
        // being filled; else each is looked up.
        std::vector<OpList*> slots;
        if (auto appended = s.ops.object_at_for_write(map_index).keys.insert_absent_sorted(sorted);
            !appended.empty()) {
            slots.resize(keys.size());
            for (std::size_t j = 0; j < appended.size(); ++j) {
                slots[(*order)[j]] = appended[j];
            }
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Object& obj = s.ops.object_at_for_write(map_index);
            OpList* slot = slots.empty() ? obj.keys.find_for_write(keys[i]) : slots[i];
            ChangeOp op;
            op.obj = obj.id;
            op.key.kind = Key::Kind::map;
            op.key.map_key = keys[i];
            op.action = detail::make_action(type);
            op.value = Null{};
            Id made;
            if (auto st = apply_local(std::move(op), &made, &obj, slot); !st) {
                drop_unwritten(s, map_index, keys);
                return st;
            }
            const ObjHandle handle{s.ops.public_id(made), static_cast<std::uint32_t>(s.ops.object_count() - 1)};
            if (auto st = fill(i, handle); !st) {
                drop_unwritten(s, map_index, keys);
                return st;
            }
        }
        return {};
    } catch (const std::bad_alloc&) {
        if (entered) {
            drop_unwritten(s, map_index, keys);
        }
        return Error{ErrorCode::out_of_memory, "out of memory while editing"};
    }
}

} // namespace automerge
