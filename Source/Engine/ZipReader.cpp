#include "Engine/ZipReader.h"

#include "Platform/File.h"

#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>
#include <thread>
#include <utility>

namespace
{
    // minizip compares names without regard to case by folding ASCII letters only.
    std::string Folded(const std::string& name)
    {
        // Index keys and looked-up names both pass through here, so "Crate.BIN" and "crate.bin"
        // meet at one key. The two uses must keep the same folding.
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

    // A second place in an archive held in memory, for the read-ahead's own minizip handle.
    struct View
    {
        std::span<const unsigned char> bytes;
        uint64_t at = 0;
    };

    // minizip's file functions over an archive held in memory (the opaque pointer is ZipReader's
    // Memory or a View, passed as a void* to keep minizip's types out of the header).
    template <typename Memory>
    struct MemoryFunctions
    {
        // The Memory itself serves as the stream, so path and mode are ignored and Close has
        // nothing to free.
        static voidpf Open(voidpf opaque, const void*, int) { return opaque; }
        static uLong Read(voidpf, voidpf stream, void* buffer, uLong size)
        {
            auto& memory = *static_cast<Memory*>(stream);
            // Seek does not bound the position, so it may lie past the end; without this test the
            // unsigned subtraction would wrap to a huge count.
            const uint64_t left = memory.at < memory.bytes.size() ? memory.bytes.size() - memory.at : 0;
            const uLong count = uLong(std::min<uint64_t>(size, left));
            // An empty vector may have a null data pointer, which memcpy must not get even for
            // zero bytes.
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
            // With 100 bytes in memory, offset 0 from the end gives 100, which Tell then reports;
            // minizip learns the archive's size this way.
            memory.at = base + offset;
            return 0;
        }
        static int Close(voidpf, voidpf) { return 0; }
        static int Error(voidpf, voidpf) { return 0; }

        static zlib_filefunc64_def Over(Memory& memory)
        {
            // The order is that of minizip's struct. The Memory is kept by address, so it must
            // stay in place until the archive is closed.
            return {&Open, &Read, &Write, &Tell, &Seek, &Close, &Error, &memory};
        }
    };
}

struct ZipReader::Ahead
{
    // A slot the reading thread reaches before the read-ahead does is read there; one the
    // read-ahead has begun is waited for (an entry inflates in microseconds).
    enum State : int
    {
        Waiting,   // untouched
        Inflating, // the read-ahead's
        Ready,     // data and size filled (data null when it could not be read)
        Passed,    // the reading thread's: the read-ahead leaves it alone
    };

    struct Slot
    {
        const Entry* entry = nullptr;  // null for a name the archive lacks
        unsigned char* data = nullptr; // null once taken, or when the thread could not read it
        uint64_t size = 0;
        std::atomic<int> state{Waiting};
    };

    explicit Ahead(size_t count) : slots(count) {}

    std::vector<Slot> slots;
    size_t next = 0; // slots before this one are taken or passed over
    std::atomic<bool> stopping{false};
    std::thread thread;
};

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() { Close(); }

bool ZipReader::Open(const std::string& path)
{
    Close();
    m_path = Platform::ResolvePath(path);
    std::string unread;
    if (Platform::ReadWholeFile(m_path, m_memory.bytes, MaxInMemoryBytes, unread))
    {
        m_archiveBytes = m_memory.bytes.size();
        zlib_filefunc64_def functions = MemoryFunctions<Memory>::Over(m_memory);
        m_archive = unzOpen2_64(m_path.c_str(), &functions);
    }
    else
    {
        std::error_code unknown;
        const auto bytes = std::filesystem::file_size(m_path, unknown);
        m_archiveBytes = unknown ? 0 : uint64_t(bytes);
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
    StopReadAhead();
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
    // The pointer leads into m_entries, so it holds only until the next Open or Close.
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
    uint64_t size = 0;
    unsigned char* buffer = TakeAhead(*entry, size);
    if (!buffer)
    {
        std::string refusal;
        buffer = Inflate(m_archive, *entry, size, refusal);
        if (!refusal.empty())
            Refuse(entry->name, refusal);
    }
    if (buffer)
        m_entrySize = size;
    return buffer;
}

unsigned char* ZipReader::Inflate(void* archive, const Entry& entry, uint64_t& entrySize, std::string& refusal) const
{
    unz64_file_pos position{};
    position.pos_in_zip_directory = entry.directoryOffset;
    position.num_of_file = entry.fileNumber;
    unz_file_info64 info{};
    if (unzGoToFilePos64(archive, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;

    // Sizes as the directory declares them, checked before any allocation they would size.
    const uint64_t size = info.uncompressed_size;
    const uint64_t packed = info.compressed_size;
    if (m_archiveBytes && packed > m_archiveBytes)
    {
        refusal = "declares " + std::to_string(packed) + " packed bytes in an archive of " + std::to_string(m_archiveBytes);
        return nullptr;
    }
    if (size > MaxEntryBytes)
    {
        refusal = "declares " + std::to_string(size) + " bytes, more than the " + std::to_string(MaxEntryBytes) +
                  " an entry may hold";
        return nullptr;
    }
    if ((info.compression_method == kStored && size != packed) ||
        (info.compression_method == kDeflated && size > packed * kMostDeflateGrowth))
    {
        refusal = "declares " + std::to_string(size) + " bytes, which its " + std::to_string(packed) + " packed bytes cannot hold";
        return nullptr;
    }

    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return nullptr;
    auto* buffer = new (std::nothrow) unsigned char[size + 1]();
    if (!buffer)
    {
        unzCloseCurrentFile(archive);
        return nullptr;
    }

    uint64_t total = 0;
    while (total < size)
    {
        const int got = unzReadCurrentFile(archive, buffer + total, unsigned(size - total));
        if (got <= 0)
            break;
        total += uint64_t(got);
    }
    // A short read or a bad checksum is a damaged entry.
    if (unzCloseCurrentFile(archive) != UNZ_OK || total != size)
    {
        delete[] buffer;
        return nullptr;
    }
    entrySize = size;
    return buffer;
}

void ZipReader::ReadAhead(const std::vector<std::string>& names)
{
    StopReadAhead();
    if (!IsOpen() || m_memory.bytes.empty() || names.empty())
        return;
    m_ahead = std::make_unique<Ahead>(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        m_ahead->slots[i].entry = Find(names[i]);

    // The table, the bytes and the sizes stay as they are until StopReadAhead has joined.
    Ahead& ahead = *m_ahead;
    ahead.thread = std::thread([this, &ahead] {
        View view{std::span<const unsigned char>(m_memory.bytes), 0};
        zlib_filefunc64_def functions = MemoryFunctions<View>::Over(view);
        void* archive = unzOpen2_64(m_path.c_str(), &functions);
        for (Ahead::Slot& slot : ahead.slots)
        {
            if (ahead.stopping.load(std::memory_order_relaxed))
                break;
            int state = Ahead::Waiting;
            if (!slot.state.compare_exchange_strong(state, Ahead::Inflating))
                continue;
            // A refusal is left to the reading thread, which reports it where a plain read would.
            std::string refusal;
            if (archive && slot.entry)
                slot.data = Inflate(archive, *slot.entry, slot.size, refusal);
            slot.state.store(Ahead::Ready, std::memory_order_release);
            slot.state.notify_one();
        }
        if (archive)
            unzClose(archive);
    });
}

unsigned char* ZipReader::TakeAhead(const Entry& entry, uint64_t& size)
{
    if (!m_ahead)
        return nullptr;
    // Names passed over (an object the caller did not read) keep their bytes until the stop.
    for (size_t i = m_ahead->next; i < m_ahead->slots.size(); ++i)
    {
        Ahead::Slot& slot = m_ahead->slots[i];
        if (slot.entry != &entry)
            continue;
        m_ahead->next = i + 1;
        int state = Ahead::Waiting;
        if (slot.state.compare_exchange_strong(state, Ahead::Passed))
            return nullptr;
        while (state == Ahead::Inflating)
        {
            slot.state.wait(Ahead::Inflating, std::memory_order_acquire);
            state = slot.state.load(std::memory_order_acquire);
        }
        size = slot.size;
        return std::exchange(slot.data, nullptr);
    }
    return nullptr;
}

void ZipReader::StopReadAhead()
{
    if (!m_ahead)
        return;
    m_ahead->stopping.store(true, std::memory_order_relaxed);
    m_ahead->thread.join();
    for (Ahead::Slot& slot : m_ahead->slots)
        delete[] slot.data;
    m_ahead.reset();
}

ZipFile ZipReader::ReadFile(const std::string& name)
{
    ZipFile file;
    file.m_data = ReadEntry(name);
    // ReadEntry must run first, as it sets the size. MaxEntryBytes keeps that size well within 32
    // bits.
    file.m_size = file.m_data ? int32_t(m_entrySize) : 0;
    return file;
}
