#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace zellix {

// A request that changes nothing in the workbook by itself. An absent `path`
// means the user picks the file in the system file chooser.
struct ZellixOperation {
    struct ImportCsv {
        std::optional<std::string> path;
        bool operator==(const ImportCsv&) const = default;
    };
    struct ImportXlsx {
        std::optional<std::string> path;
        bool operator==(const ImportXlsx&) const = default;
    };
    struct ImportOds {
        std::optional<std::string> path;
        bool operator==(const ImportOds&) const = default;
    };
    struct ExportCsv {
        std::optional<std::string> path;
        bool operator==(const ExportCsv&) const = default;
    };
    struct ExportXlsx {
        std::optional<std::string> path;
        bool operator==(const ExportXlsx&) const = default;
    };
    struct ExportOds {
        std::optional<std::string> path;
        bool operator==(const ExportOds&) const = default;
    };
    struct OpenCommandPalette {
        bool operator==(const OpenCommandPalette&) const = default;
    };
    struct GoToCell {
        std::string reference;  // A1 text as the user typed it
        bool operator==(const GoToCell&) const = default;
    };
    struct ToggleFormulaView {
        bool operator==(const ToggleFormulaView&) const = default;
    };
    struct RevealSheet {
        std::string sheet_id;
        bool operator==(const RevealSheet&) const = default;
    };
    struct RevealCell {
        std::string sheet_id;
        std::uint32_t col = 0;
        std::uint32_t row = 0;
        bool operator==(const RevealCell&) const = default;
    };

    // The variants in their declared order.
    using Variant = std::variant<ImportCsv, ImportXlsx, ImportOds, ExportCsv, ExportXlsx, ExportOds,
        OpenCommandPalette, GoToCell, ToggleFormulaView, RevealSheet, RevealCell>;

    Variant value;

    ZellixOperation() = default;
    template <typename V>
        requires(!std::is_same_v<std::remove_cvref_t<V>, ZellixOperation> &&
                 std::is_constructible_v<Variant, V &&>)
    ZellixOperation(V&& variant) : value(std::forward<V>(variant))
    {
    }

    bool operator==(const ZellixOperation&) const = default;
};

inline constexpr std::size_t zellix_operation_variant_count =
    std::variant_size_v<ZellixOperation::Variant>;

// The variant's name as the wire form writes it, e.g. "GoToCell".
std::string_view operation_variant_name(const ZellixOperation& operation) noexcept;

} // namespace zellix
