#pragma once

#include <string>

// The data files are named in upper, lower and mixed case by the programs that exchange them
// (BID.DBF, Bid.dbf, Bid.CDX). Lookups in a data directory therefore ignore letter case.
namespace store {

// directory + "/" + name, without doubling a separator the directory already ends with.
std::string JoinPath(const std::string& directory, const std::string& name);

// The path of the file `name` in `directory`: the exact name when it exists, else the first
// directory entry whose name matches ignoring ASCII letter case, else JoinPath(directory, name).
std::string ResolvePath(const std::string& directory, const std::string& name);

// True when `name` exists in `directory` as a regular file, ignoring letter case.
bool FileExistsIn(const std::string& directory, const std::string& name);

// Splits a path at its last separator.
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// Case-insensitive ASCII comparison.
bool EqualsNoCase(const std::string& a, const std::string& b);
std::string UpperAscii(std::string s);

} // namespace store
