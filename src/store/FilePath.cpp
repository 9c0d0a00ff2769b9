/*
 * Builds and splits slash-separated paths and finds data files whose names differ from the
 * requested one only in ASCII letter case. ResolvePath tries the joined name first and only then
 * scans the directory, matching each entry with EqualsNoCase.
 */
#include "store/FilePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace store {

std::string JoinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // Each byte is cast to unsigned char before toupper, because negative values other than EOF
    // are undefined for it.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string ResolvePath(const std::string& directory, const std::string& name)
{
    const std::string exact = JoinPath(directory, name);
    std::error_code ec;
    if (std::filesystem::exists(exact, ec))
        return exact;
    const std::string dir = directory.empty() ? std::string(".") : directory;
    // A missing or unreadable directory sets ec and ends the scan, so the joined name is returned
    // unchanged.
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsNoCase(entry, name))
            return JoinPath(directory, entry);
    }
    return exact;
}

bool FileExistsIn(const std::string& directory, const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(ResolvePath(directory, name), ec);
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // A name without a separator lies in the current directory, and "/a" yields "/" rather than an
    // empty string.
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace store
