#pragma once

#include "spreadsheet_reader/byte_source.hpp"

namespace spreadsheet_reader::detail {

// Whether the bytes start with the signature of an OLE compound file, the
// container of legacy binary workbooks and of password-protected Office
// Open XML files.
bool is_compound_file(const ByteSource& source);

// Whether a compound file's directory holds the two streams of an
// encrypted Office Open XML package, "EncryptionInfo" and
// "EncryptedPackage". A damaged directory reads as not encrypted.
bool is_encrypted_package(const ByteSource& source);

} // namespace spreadsheet_reader::detail
