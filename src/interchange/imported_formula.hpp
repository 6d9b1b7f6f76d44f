#pragma once
// Formulas of imported workbooks in the program's own formula syntax.

#include <string>
#include <string_view>

namespace zellix {

// What a reference to another sheet becomes: the reference error, which
// evaluates to #REF!. The formula language has no references to other
// sheets, and dropping the sheet's name would read this sheet's cell
// instead.
inline constexpr std::string_view foreign_sheet_reference = "#REF!";

// The program's formula text, "=" first, of a formula as an XLSX or ODS
// file stores it:
// - white space around it, one "of:", "oooc:" or "msoxl:" namespace and one
//   "=" are dropped;
// - ODS bracketed references lose their brackets and their own sheet's name
//   ("[.A1:.B3]" → "A1:B3");
// - XLSX sheet-qualified references naming `sheet` lose the name
//   ("Sheet1!A1" → "A1");
// - a reference naming any other sheet, several sheets or another
//   workbook becomes foreign_sheet_reference;
// - ODS argument separators ";" become ",";
// - function names lose their "_xlfn." and "_xlws." prefixes, and ODS's
//   "COM.MICROSOFT." prefix;
// - error values ("#REF!", "#N/A", "#DIV/0!") are copied as written.
// Text inside string literals is copied unchanged. The result is a fixed
// point: normalizing it again changes nothing.
std::string normalize_imported_formula(std::string_view formula, std::string_view sheet = {});

} // namespace zellix
