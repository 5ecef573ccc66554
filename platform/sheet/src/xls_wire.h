// What the ".xls" reader process writes on its standard output for the sheet
// layer: records of one kind byte and their fields (native byte order: both
// ends are this machine).
//   'S' u32 length, name         a sheet begins
//   'N' u32 row, u32 column, f64 a number cell
//   'T' u32 row, u32 column, u32 length, text
//   'E'                          the workbook was read whole
//   'X' u32 length, reason       the workbook cannot be read
#pragma once

namespace plat::xlswire {

inline constexpr char kSheet = 'S';
inline constexpr char kNumber = 'N';
inline constexpr char kText = 'T';
inline constexpr char kEnd = 'E';
inline constexpr char kError = 'X';

}  // namespace plat::xlswire
