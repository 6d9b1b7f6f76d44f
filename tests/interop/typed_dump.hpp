/*
 * Builds the JSON value that doc_dump prints: the heads in hex, the sorted set of actors of all
 * changes, and the document tree from the root map down. Objects recurse through typed_object and
 * typed_entry. Every map key and list index maps to an array of all its values, conflicting ones
 * included, each tagged by type and carrying its op id. Scalars become one-key objects that name
 * their type.
 */
#pragma once
// The typed JSON view of a document that the oracle's dump.mjs prints:
// heads, actors and the tree with every conflicting value and its op id.

#include "automerge/document.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string>

namespace automerge::test {

// Writes two lowercase hex digits per byte, high nibble first: {0, 1, 254, 255} gives "0001feff".
inline std::string hex_of(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Declared ahead because typed_entry and typed_object call each other.
nlohmann::json typed_object(const Document& doc, const ObjId& id, ObjType type);

inline nlohmann::json typed_scalar(const ScalarValue& v)
{
    using nlohmann::json;
    struct Visitor {
        json operator()(const Null&) const { return {{"null", nullptr}}; }
        json operator()(bool b) const { return {{"bool", b}}; }
        json operator()(std::int64_t i) const { return {{"int", i}}; }
        json operator()(Uint u) const
        {
            std::array<char, 24> buf{};
            // A uint is written as a decimal string rather than as a JSON number.
            auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), u.value);
            return {{"uint", std::string(buf.data(), end)}};
        }
        json operator()(double d) const
        {
            // JSON has no NaN or infinity, so non-finite floats become null.
            if (!std::isfinite(d)) {
                return {{"f64", nullptr}};
            }
            return {{"f64", d}};
        }
        json operator()(const std::string& s) const { return {{"str", s}}; }
        json operator()(const Bytes& b) const { return {{"bytes", hex_of(b.value)}}; }
        json operator()(Counter c) const { return {{"counter", c.value}}; }
        json operator()(Timestamp t) const { return {{"timestamp", t.value}}; }
        // Unknown values keep their raw bytes in hex together with their type code.
        json operator()(const UnknownValue& u) const { return {{"unknown", hex_of(u.bytes)}, {"type_code", u.type_code}}; }
    };
    return std::visit(Visitor{}, v);
}

inline nlohmann::json typed_entry(const Document& doc, const ValueEntry& entry)
{
    nlohmann::json out;
    // An entry is either an object, which recurses, or a scalar; the op id is added to both kinds.
    if (const auto* obj = entry.value.object()) {
        out = typed_object(doc, obj->id, obj->type);
    } else {
        out = typed_scalar(*entry.value.scalar());
    }
    out["op"] = entry.op.to_string();
    return out;
}

inline nlohmann::json typed_object(const Document& doc, const ObjId& id, ObjType type)
{
    using nlohmann::json;
    json out;
    if (type == ObjType::text) {
        // A text object is printed as its whole string, and an absent text prints as empty.
        out["text"] = doc.text(id).value_or("");
    } else if (type == ObjType::list) {
        json items = json::array();
        const auto n = doc.length(id);
        for (std::size_t i = 0; i < n; ++i) {
            json values = json::array();
            for (const auto& e : doc.get_all(id, i)) {
                values.push_back(typed_entry(doc, e));
            }
            items.push_back(std::move(values));
        }
        out["list"] = std::move(items);
    } else {
        json map = json::object();
        // Keys are read in the order doc.keys gives them, though nlohmann::json objects keep their
        // keys sorted.
        for (const auto& key : doc.keys(id)) {
            json values = json::array();
            for (const auto& e : doc.get_all(id, key)) {
                values.push_back(typed_entry(doc, e));
            }
            map[key] = std::move(values);
        }
        out["map"] = std::move(map);
    }
    out["id"] = id.to_string();
    return out;
}

// {"heads": [...], "actors": [...], "typed": {...}} as dump.mjs prints by default.
inline nlohmann::json typed_dump(const Document& doc)
{
    using nlohmann::json;
    json heads = json::array();
    for (const auto& h : doc.heads()) {
        heads.push_back(h.to_hex());
    }
    // std::set keeps each actor once, in sorted hex order.
    std::set<std::string> actors;
    for (const auto& c : doc.changes()) {
        actors.insert(c.actor.to_hex());
    }
    json out;
    out["heads"] = std::move(heads);
    out["actors"] = json(std::vector<std::string>(actors.begin(), actors.end()));
    out["typed"] = typed_object(doc, ObjId::root(), ObjType::map);
    return out;
}

} // namespace automerge::test
