#include "Engine/ZipReader.h"

#include "Platform/File.h"

#include <unzip.h>

#include <limits>
#include <new>

namespace
{
    // minizip: 1 compares names case-sensitively, 2 without regard to case; 0 picks the
    // platform's habit, which is case-sensitive here.
    constexpr int kCaseInsensitive = 2;
}

bool ZipReader::Open(const std::string& path)
{
    Close();
    m_archive = unzOpen64(Platform::ResolvePath(path).c_str());
    return IsOpen();
}

void ZipReader::Close()
{
    if (!IsOpen())
        return;
    unzCloseCurrentFile(m_archive);
    unzClose(m_archive);
    m_archive = nullptr;
}

unsigned char* ZipReader::ReadEntry(const std::string& name)
{
    m_entrySize = 0;
    if (!IsOpen() || unzLocateFile(m_archive, name.c_str(), kCaseInsensitive) != UNZ_OK)
        return nullptr;
    if (unzOpenCurrentFile(m_archive) != UNZ_OK)
        return nullptr;

    unz_file_info64 info{};
    // The reader's offsets are 32-bit: larger entries are refused.
    if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size >= uint64_t(std::numeric_limits<int32_t>::max()))
    {
        unzCloseCurrentFile(m_archive);
        return nullptr;
    }

    const uint64_t size = info.uncompressed_size;
    auto* buffer = new (std::nothrow) unsigned char[size + 1]();
    if (!buffer)
    {
        unzCloseCurrentFile(m_archive);
        return nullptr;
    }

    uint64_t total = 0;
    while (total < size)
    {
        const int got = unzReadCurrentFile(m_archive, buffer + total, unsigned(size - total));
        if (got <= 0)
            break;
        total += uint64_t(got);
    }
    // A short read or a bad checksum is a damaged entry.
    if (unzCloseCurrentFile(m_archive) != UNZ_OK || total != size)
    {
        delete[] buffer;
        return nullptr;
    }
    m_entrySize = size;
    return buffer;
}

ZipFile ZipReader::ReadFile(const std::string& name)
{
    ZipFile file;
    file.m_data = ReadEntry(name);
    file.m_size = file.m_data ? int32_t(m_entrySize) : 0;
    return file;
}
