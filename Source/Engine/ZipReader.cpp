#include "Engine/ZipReader.h"

#include "Platform/File.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace
{
    // minizip compares names without regard to case by folding ASCII letters only.
    std::string Folded(const std::string& name)
    {
        std::string out = name;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }

    // Deflate gives at most 1032 bytes for each packed byte (258-byte matches in 2 bits).
    constexpr uint64_t kMostDeflateGrowth = 1032;
    constexpr uint16_t kStored = 0;
    constexpr uint16_t kDeflated = 8;

    // minizip's file functions over an archive held in memory (the opaque pointer is ZipReader's
    // Memory, passed as a void* to keep minizip's types out of the header).
    template <typename Memory>
    struct MemoryFunctions
    {
        static voidpf Open(voidpf opaque, const void*, int) { return opaque; }
        static uLong Read(voidpf, voidpf stream, void* buffer, uLong size)
        {
            auto& memory = *static_cast<Memory*>(stream);
            const uint64_t left = memory.at < memory.bytes.size() ? memory.bytes.size() - memory.at : 0;
            const uLong count = uLong(std::min<uint64_t>(size, left));
            if (count)
                std::memcpy(buffer, memory.bytes.data() + memory.at, count);
            memory.at += count;
            return count;
        }
        static uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }
        static ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->at; }
        static long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
        {
            auto& memory = *static_cast<Memory*>(stream);
            uint64_t base = 0;
            if (origin == ZLIB_FILEFUNC_SEEK_CUR)
                base = memory.at;
            else if (origin == ZLIB_FILEFUNC_SEEK_END)
                base = memory.bytes.size();
            else if (origin != ZLIB_FILEFUNC_SEEK_SET)
                return -1;
            memory.at = base + offset;
            return 0;
        }
        static int Close(voidpf, voidpf) { return 0; }
        static int Error(voidpf, voidpf) { return 0; }

        static zlib_filefunc64_def Over(Memory& memory)
        {
            return {&Open, &Read, &Write, &Tell, &Seek, &Close, &Error, &memory};
        }
    };

    bool ReadWhole(const std::string& path, uint64_t bytes, std::vector<unsigned char>& out)
    {
        std::ifstream in(path, std::ios::binary);
        out.resize(size_t(bytes));
        return in && in.read(reinterpret_cast<char*>(out.data()), std::streamsize(bytes)) && uint64_t(in.gcount()) == bytes;
    }
}

bool ZipReader::Open(const std::string& path)
{
    Close();
    m_path = Platform::ResolvePath(path);
    std::error_code unknown;
    const auto bytes = std::filesystem::file_size(m_path, unknown);
    m_archiveBytes = unknown ? 0 : uint64_t(bytes);
    if (!unknown && m_archiveBytes <= MaxInMemoryBytes && ReadWhole(m_path, m_archiveBytes, m_memory.bytes))
    {
        zlib_filefunc64_def functions = MemoryFunctions<Memory>::Over(m_memory);
        m_archive = unzOpen2_64(m_path.c_str(), &functions);
    }
    else
    {
        m_memory = Memory{};
        m_archive = unzOpen64(m_path.c_str());
    }
    if (!m_archive)
    {
        m_memory = Memory{};
        return false;
    }

    // The directory is walked once here, so that each lookup is one seek instead of a scan.
    // The name buffer holds the longest name a record can give (its length is 16 bits), so
    // each record is read once, and minizip ends the name with a zero byte.
    std::vector<char> name(size_t(0xFFFF) + 1);
    for (int at = unzGoToFirstFile(m_archive); at == UNZ_OK; at = unzGoToNextFile(m_archive))
    {
        unz_file_info64 info{};
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(m_archive, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(m_archive, &position) != UNZ_OK)
            break;
        Entry entry;
        entry.name = name.data(); // up to a zero byte, as minizip compares it
        entry.directoryOffset = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        if (m_index.emplace(Folded(entry.name), m_entries.size()).second)
            m_entries.push_back(std::move(entry));
    }
    return true;
}

void ZipReader::Close()
{
    m_entries.clear();
    m_index.clear();
    if (!IsOpen())
        return;
    unzCloseCurrentFile(m_archive);
    unzClose(m_archive);
    m_archive = nullptr;
    m_memory = Memory{};
}

std::vector<std::string> ZipReader::EntryNames() const
{
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        names.push_back(entry.name);
    return names;
}

const ZipReader::Entry* ZipReader::Find(const std::string& name) const
{
    const auto found = m_index.find(Folded(name));
    return found == m_index.end() ? nullptr : &m_entries[found->second];
}

void ZipReader::Refuse(const std::string& name, const std::string& why) const
{
    std::fprintf(stderr, "%s: entry \"%s\" %s; it is not read\n", m_path.c_str(), name.c_str(), why.c_str());
}

unsigned char* ZipReader::ReadEntry(const std::string& name)
{
    m_entrySize = 0;
    const Entry* entry = IsOpen() ? Find(name) : nullptr;
    if (!entry)
        return nullptr;
    unz64_file_pos position{};
    position.pos_in_zip_directory = entry->directoryOffset;
    position.num_of_file = entry->fileNumber;
    unz_file_info64 info{};
    if (unzGoToFilePos64(m_archive, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;

    // Sizes as the directory declares them, checked before any allocation they would size.
    const uint64_t size = info.uncompressed_size;
    const uint64_t packed = info.compressed_size;
    if (m_archiveBytes && packed > m_archiveBytes)
    {
        Refuse(entry->name, "declares " + std::to_string(packed) + " packed bytes in an archive of " + std::to_string(m_archiveBytes));
        return nullptr;
    }
    if (size > MaxEntryBytes)
    {
        Refuse(entry->name, "declares " + std::to_string(size) + " bytes, more than the " + std::to_string(MaxEntryBytes) +
                                " an entry may hold");
        return nullptr;
    }
    if ((info.compression_method == kStored && size != packed) ||
        (info.compression_method == kDeflated && size > packed * kMostDeflateGrowth))
    {
        Refuse(entry->name, "declares " + std::to_string(size) + " bytes, which its " + std::to_string(packed) +
                                " packed bytes cannot hold");
        return nullptr;
    }

    if (unzOpenCurrentFile(m_archive) != UNZ_OK)
        return nullptr;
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
