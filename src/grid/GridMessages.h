#pragma once

// The grid's error texts. They are shown to the user by the application's error handler exactly as
// written here.
namespace grid {

inline constexpr const char* kGridIndexOutOfRange = "Grid index out of range";
inline constexpr const char* kFixedColTooBig = "Fixed column count must be less than column count";
inline constexpr const char* kFixedRowTooBig = "Fixed row count must be less than row count";
inline constexpr const char* kTooManyDeleted = "Too many rows or columns deleted";
inline constexpr const char* kGridTooLarge = "Grid too large for operation";
inline constexpr const char* kCannotInsertDelete = "Cannot insert or delete rows from grid";
inline constexpr const char* kListIndexError = "List index out of bounds (%d)";
inline constexpr const char* kPutObjectError = "PutObject to undefined item";

// Largest number of columns or rows, and largest index of a sparse list plus one: the width and
// height arrays of a larger grid would not fit the 32-bit address arithmetic the grid uses.
inline constexpr int kMaxGridExtent = 134217727;

} // namespace grid
